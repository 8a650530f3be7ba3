/*
 * Keeps a disk image in memory as a list of records per track slot. `regularImage` makes such an
 * image from a plain geometry and `holdImage` copies one out of a disk source; `sector` then finds
 * a record's bytes by slot and id.
 */
#include "d88fs/held_image.h"

#include <utility>

namespace d88fs {

uint8_t* HeldImage::sector(int32_t slot, int32_t record, int32_t sizeCode, int32_t size) {
  const HeldImage& self = *this;
  // The cast only takes back the const that `self` added.
  return const_cast<uint8_t*>(self.sector(slot, record, sizeCode, size));
}

const uint8_t* HeldImage::sector(int32_t slot, int32_t record, int32_t sizeCode,
                                 int32_t size) const {
  d88::RecordId id;
  if (!d88::DiskSource::slotRecordId(slot, record, sizeCode, &id) || slot >= d88::kTrackSlots) {
    return nullptr;
  }
  for (const HeldRecord& held : tracks[static_cast<size_t>(slot)]) {
    if (held.header.id() != id) continue;
    // The first record with the id decides: if it is shorter than `size` the answer is null, even
    // when a later duplicate is long enough.
    return static_cast<int64_t>(held.data.size()) >= size ? held.data.data() : nullptr;
  }
  return nullptr;
}

HeldImage regularImage(const d88::PlainGeometry& geometry, uint8_t fill) {
  HeldImage image;
  const int32_t size = geometry.sectorSize();
  for (int32_t c = 0; c < geometry.cylinders; ++c) {
    for (int32_t h = 0; h < geometry.heads; ++h) {
      // Two slots per cylinder even for one head: cylinder 3, head 0 is slot 6, and slot 7 then
      // stays absent.
      const size_t slot = static_cast<size_t>(2 * c + h);
      image.present[slot] = true;
      for (int32_t r = 1; r <= geometry.sectors; ++r) {
        HeldRecord record;
        record.header.c = static_cast<uint8_t>(c);
        record.header.h = static_cast<uint8_t>(h);
        record.header.r = static_cast<uint8_t>(r);
        record.header.n = static_cast<uint8_t>(geometry.sizeCode);
        record.header.sectorCount = static_cast<uint16_t>(geometry.sectors);
        record.header.dataSize = static_cast<uint16_t>(size);
        record.header.dataAvailable = size;
        record.data.assign(static_cast<size_t>(size), fill);
        image.tracks[slot].push_back(std::move(record));
      }
    }
  }
  return image;
}

// Works on a local copy, so `*image` is untouched unless the result is `kHeld`.
Holding holdImage(d88::DiskSource& source, int64_t mostBytes, HeldImage* image) {
  HeldImage held;
  std::vector<d88::RecordHeader> headers;
  std::vector<uint8_t> data;
  // At most 164 slots of 65,535 records of 16 + 65,535 bytes: no overflow.
  int64_t bytes = 0;
  for (int32_t slot = 0; slot < d88::kTrackSlots; ++slot) {
    if (!source.hasTrack(slot)) continue;
    held.present[static_cast<size_t>(slot)] = true;
    // `at` counts from 0 for each track, so `data` must hold this track's bytes alone.
    data.clear();
    const int32_t count = source.trackHeaders(slot, &headers, &data);
    // Headers count too: 16 records of 256 bytes take 16 * (16 + 256) = 4352. A total equal to
    // `mostBytes` still fits.
    bytes += int64_t{count} * d88::kSectorHeaderSize + static_cast<int64_t>(data.size());
    if (bytes > mostBytes) return Holding::kOverBudget;
    size_t at = 0;
    for (int32_t k = 0; k < count; ++k) {
      const d88::RecordHeader& header = headers[static_cast<size_t>(k)];
      // Past this test `dataSize` bytes are there for the record, which the copy and the step of
      // `at` rely on.
      if (header.dataAvailable != header.dataSize) return Holding::kCutShort;
      HeldRecord record;
      record.header = header;
      record.data.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                         data.begin() + static_cast<std::ptrdiff_t>(at + header.dataSize));
      at += header.dataSize;
      held.tracks[static_cast<size_t>(slot)].push_back(std::move(record));
    }
  }
  *image = std::move(held);
  return Holding::kHeld;
}

}  // namespace d88fs
