/*
 * Builds a blank disk in memory by filling all records with E5 first and then overwriting the FAT
 * and directory records, since the fill would wipe them if it came later.
 */
#include "fs/hubasic/hubasic_format.h"

#include <algorithm>

#include "fs/two_d.h"

namespace d88fs {
namespace hubasic {

FormattedDisk formatHuBasic() {
  FormattedDisk disk;
  disk.geometry = {40, 2, kTwoDRecordsPerTrack, kTwoDSizeCode};
  disk.media = d88::kMedia2D;
  disk.image = regularImage(disk.geometry, 0xE5);
  uint8_t* const fat = disk.image.sector(0, 15, kTwoDSizeCode, kTwoDRecordSize);
  std::fill(fat, fat + kTwoDRecordSize, uint8_t{0});
  fat[0] = 0x01;
  fat[1] = 0x8F;
  std::fill(fat + 0x50, fat + 0x80, uint8_t{0x8F});
  for (int32_t r = 1; r <= kTwoDRecordsPerTrack; ++r) {
    uint8_t* const directory = disk.image.sector(1, r, kTwoDSizeCode, kTwoDRecordSize);
    // The first entry's mode byte, now 0xFF, ends the directory at once.
    std::fill(directory, directory + kTwoDRecordSize, uint8_t{0xFF});
  }
  return disk;
}

}  // namespace hubasic
}  // namespace d88fs
