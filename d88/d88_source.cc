#include "d88/d88_source.h"

namespace d88 {

namespace {

// The first track's offset after a table of 164 entries, and of 160.
constexpr int32_t kAfterFullTable = 0x2B0;
constexpr int32_t kAfterShortTable = 0x2A0;
constexpr int32_t kCheckedSlots = 160;

}  // namespace

bool isD88Container(D88Reader& reader) {
  if (reader.imageCount() == 0 || !reader.selectImage(0)) return false;
  bool sound = reader.imageSize() >= kHeaderSize;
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

bool D88Source::hasTrack(int32_t slot) const {
  if (slot < 0 || slot >= kTrackSlots) return false;
  const int32_t offset = reader_.trackOffset(slot);
  // The reader's own rule for a slot that refers to track data.
  return offset != 0 && offset <= reader_.imageSize();
}

int32_t D88Source::recordIds(int32_t slot, RecordId* destination, int32_t most) {
  if (most <= 0) return 0;
  ids_.resize(static_cast<size_t>(most) * 4);
  const int32_t count = reader_.readIds(slot, ids_.data(), most * 4) / 4;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* const id = ids_.data() + 4 * i;
    destination[i] = {id[0], id[1], id[2], id[3]};
  }
  return count;
}

}  // namespace d88
