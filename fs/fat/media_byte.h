// FAT12 volumes whose boot record holds no parameter block (the disks of
// DOS 1, and a DOS for 8-bit machines whose track 0 record 1 is another
// machine's boot record): the first FAT byte, the media byte, followed by
// FF FF at the start of record 2, names the layout, out of the table of
// the formats that carry one; where a byte names two, the image's tracks
// (records per track, their size, heads) say which. Each has one reserved
// sector, the boot record whatever its size, and two FATs; logical sectors
// map to records 1 to S of each track in order, as the boot sector's.
#ifndef FS_FAT_MEDIA_BYTE_H_
#define FS_FAT_MEDIA_BYTE_H_

#include "d88/disk_source.h"
#include "fs/fat/boot_volume.h"

namespace d88fs {
namespace fat {

// Reads the layout of the image selected in `source` by its media byte into
// *geometry: record 2 of slot 0 of the size code of the track's records 2
// and on begins with a media byte of the table (F8 to FF) and FF FF; slot
// 0's records of that size code number 2 to S and none beyond (or, where
// that fits no layout, one of them is numbered 0 or past the others: the
// boot record, renumbered); none is record 1; slot 1 holds
// records where the table says two heads and none where it says one; no
// track lies beyond the table's cylinders and two more (a drive of more
// cylinders may image a few extra). The table: FF 40x2x8x512, FE 40x1x8x512,
// FD 40x2x9x512, FC 40x1x9x512 (DOS 1: 2, 1, 2, 1 sectors per cluster, 112,
// 64, 112, 64 root entries, 1, 1, 2, 2 sectors per FAT), FE 77x2x8x1024
// (the PC-98's 2HD: 1, 192, 2), FB 80x2x8x512 (2, 112, 2), F9 80x2x9x512
// (2, 112, 3), F8 80x1x9x512 and FA 80x1x8x512 (MSX: 2, 112, 2 and 1).
// False where none fits.
bool readMediaGeometry(d88::DiskSource& source, BootGeometry* geometry);

}  // namespace fat
}  // namespace d88fs

#endif  // FS_FAT_MEDIA_BYTE_H_
