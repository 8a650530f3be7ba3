// N88-BASIC 2D disks as the PC-8801 formats them (n88_file_system.h): every
// record FF but the ID record and the FATs of the system track.
#ifndef FS_N88_N88_FORMAT_H_
#define FS_N88_N88_FORMAT_H_

#include "d88fs/formatting.h"

namespace d88fs {
namespace n88 {

// A fresh data disk: on the system track (slot 37) the directory (records
// 1 to 12) FF, the ID record (13) all 00, and three equal FATs (14 to 16):
// FF for each free cluster, FE for the system track's two clusters, 00 in
// bytes 160 to 255.
FormattedDisk formatN88();

}  // namespace n88
}  // namespace d88fs

#endif  // FS_N88_N88_FORMAT_H_
