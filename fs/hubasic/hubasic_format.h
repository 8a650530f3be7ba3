// Hu-BASIC 2D disks as the X1 formats them (hubasic_file_system.h): every
// record E5 but the FAT and the directory.
#ifndef FS_HUBASIC_HUBASIC_FORMAT_H_
#define FS_HUBASIC_HUBASIC_FORMAT_H_

#include "d88fs/formatting.h"

namespace d88fs {
namespace hubasic {

// A fresh disk: the FAT (slot 0 record 15) holds 01 8F for clusters 0 and
// 1, 00 for the free clusters 2 to 79, 8F for the clusters 80 to 127 that
// do not exist, 00 after them; the directory (slot 1, records 1 to 16) is
// all FF.
FormattedDisk formatHuBasic();

}  // namespace hubasic
}  // namespace d88fs

#endif  // FS_HUBASIC_HUBASIC_FORMAT_H_
