#include "fs/two_d.h"

#include <vector>

namespace d88fs {

namespace {

// The slots a 2D disk's 40 cylinders of 2 heads use.
constexpr int32_t kTwoDSlots = 80;

}  // namespace

bool isTwoDImage(d88::D88Reader& reader) {
  // Room for the IDs of any track the reader walks.
  std::vector<uint8_t> ids(4 * 65535);
  const int32_t count = reader.readIds(0, ids.data(), static_cast<int32_t>(ids.size())) / 4;
  bool present[kTwoDRecordsPerTrack + 1] = {};
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t record = ids[4 * static_cast<size_t>(i) + 2];
    if (record > kTwoDRecordsPerTrack) return false;
    if (ids[4 * static_cast<size_t>(i) + 3] == kTwoDSizeCode) present[record] = true;
  }
  for (int32_t record = 1; record <= kTwoDRecordsPerTrack; ++record) {
    if (!present[record]) return false;
  }
  for (int32_t slot = kTwoDSlots; slot < d88::kTrackSlots; ++slot) {
    const int32_t offset = reader.trackOffset(slot);
    // The reader's own rule for a slot that refers to track data.
    if (offset != 0 && offset <= reader.imageSize()) return false;
  }
  return true;
}

}  // namespace d88fs
