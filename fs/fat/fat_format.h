// FAT12 floppy disks as a formatter writes them: a boot sector with the
// parameter block (boot_volume.h) and the extended block after it, two empty
// FATs, an empty root directory, every data sector E5.
#ifndef FS_FAT_FAT_FORMAT_H_
#define FS_FAT_FAT_FORMAT_H_

#include <cstdint>

#include "d88fs/formatting.h"

namespace d88fs {
namespace fat {

// The parameter block's values of one kind of disk.
struct FatLayout {
  int32_t cylinders, heads, sectorsPerTrack, sizeCode;
  int32_t sectorsPerCluster, rootEntries, sectorsPerFat;
  uint8_t media;      // the FAT media byte
  uint8_t d88Media;   // the D88 header's media byte
};

// The values of real PC-98 2HD disks.
constexpr FatLayout kPc98TwoHD = {77, 2, 8, 3, 1, 192, 2, 0xFE, d88::kMedia2HD};
constexpr FatLayout kTwoDD640K = {80, 2, 8, 2, 2, 112, 2, 0xFB, d88::kMedia2DD};
constexpr FatLayout kTwoDD720K = {80, 2, 9, 2, 2, 112, 3, 0xF9, d88::kMedia2DD};
constexpr FatLayout kTwoHD1440K = {80, 2, 18, 2, 1, 224, 9, 0xF0, d88::kMedia2HD};

// The boot code's area: the bytes after the extended parameter block up to
// the 55 AA mark at 510.
constexpr int32_t kBootCodeOffset = 62;
constexpr int32_t kBootCodeEnd = 510;

// Writes the boot code of a fresh disk (a loop that halts, a message as
// text beside it) into the code area of boot sector `sector`.
void writeHaltingBootCode(uint8_t* sector);

// A disk of `layout`, formatted, its volume serial number `serial`.
FormattedDisk formatFat(const FatLayout& layout, uint32_t serial);

}  // namespace fat
}  // namespace d88fs

#endif  // FS_FAT_FAT_FORMAT_H_
