/*
 * Starts from an image whose records are all 0xFF and overwrites only the bytes that differ on a
 * blank disk, so free clusters need no marking of their own.
 */
#include "fs/n88/n88_format.h"

#include <algorithm>

#include "fs/two_d.h"

namespace d88fs {
namespace n88 {

namespace {

constexpr int32_t kSystemSlot = 37;
constexpr int32_t kIdRecord = 13;
constexpr int32_t kFirstFatRecord = 14;
constexpr int32_t kFatCopies = 3;
constexpr int32_t kClusters = 160;

}  // namespace

FormattedDisk formatN88() {
  FormattedDisk disk;
  disk.geometry = {40, 2, kTwoDRecordsPerTrack, kTwoDSizeCode};
  disk.media = d88::kMedia2D;
  disk.image = regularImage(disk.geometry, 0xFF);
  uint8_t* const id = disk.image.sector(kSystemSlot, kIdRecord, kTwoDSizeCode, kTwoDRecordSize);
  std::fill(id, id + kTwoDRecordSize, uint8_t{0});
  for (int32_t copy = 0; copy < kFatCopies; ++copy) {
    uint8_t* const fat =
        disk.image.sector(kSystemSlot, kFirstFatRecord + copy, kTwoDSizeCode, kTwoDRecordSize);
    // The 80 slots hold two clusters each, so bytes 160 to 255 name no cluster.
    std::fill(fat + kClusters, fat + kTwoDRecordSize, uint8_t{0});
    // The system track's clusters: cylinder 18, head 1, both halves.
    fat[2 * kSystemSlot] = 0xFE;
    // Bytes 74 and 75, the pair isN88Basic tests for 0xFE.
    fat[2 * kSystemSlot + 1] = 0xFE;
  }
  return disk;
}

}  // namespace n88
}  // namespace d88fs
