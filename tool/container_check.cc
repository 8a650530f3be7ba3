#include "tool/container_check.h"

#include <cstdint>

namespace d88unpack {

namespace {

// The first track's offset after a table of 164 entries, and of 160.
constexpr int32_t kAfterFullTable = 0x2B0;
constexpr int32_t kAfterShortTable = 0x2A0;
constexpr int32_t kCheckedSlots = 160;

}  // namespace

bool isD88Container(d88::D88Reader& reader) {
  if (reader.imageCount() == 0 || !reader.selectImage(0)) return false;
  bool sound = reader.imageSize() >= d88::kHeaderSize;
  int32_t first = 0;
  for (int32_t slot = 0; slot < kCheckedSlots; ++slot) {
    const int32_t offset = reader.trackOffset(slot);
    if (offset > 0 && (first == 0 || offset < first)) first = offset;
  }
  sound = sound && (first == 0 || first == kAfterFullTable || first == kAfterShortTable);
  // Nothing is kept selected: the run selects each image itself.
  reader.selectImage(-1);
  return sound;
}

}  // namespace d88unpack
