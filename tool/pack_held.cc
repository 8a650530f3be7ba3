/*
 * Sizes up, then writes out, a disk image held in memory. The sizes are counted first, and the
 * writer is begun with them before the records go out slot by slot.
 */
#include "tool/pack_held.h"

namespace d88unpack {

d88::TrackSizes heldTrackSizes(const d88fs::HeldImage& image) {
  d88::TrackSizes tracks{};
  for (size_t slot = 0; slot < tracks.size(); ++slot) {
    if (!image.present[slot]) continue;
    d88::TrackSize& track = tracks[slot];
    for (const d88fs::HeldRecord& record : image.tracks[slot]) {
      ++track.records;
      track.dataBytes += static_cast<int64_t>(record.data.size());
    }
    track.empty = track.records == 0;
  }
  return tracks;
}

bool writeHeldRecords(const d88fs::HeldImage& image, d88::D88Writer& writer) {
  for (const auto& track : image.tracks) {
    for (const d88fs::HeldRecord& record : track) {
      d88::RecordHeader header = record.header;
      // The length of the data replaces whatever size the stored header carried. The field has 16
      // bits, so a record must hold at most 65535 bytes.
      header.dataSize = static_cast<uint16_t>(record.data.size());
      if (!writer.writeRecord(header, record.data.data())) return false;
    }
  }
  return true;
}

}  // namespace d88unpack
