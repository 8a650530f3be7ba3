/*
 * Builds sector-level calls on a source's record-level ones. The sector calls form a full ID from
 * the slot's own cylinder and head plus the given record number and size code, then pass it on;
 * trackHeaders repeats recordHeaders with a growing buffer until the whole track fits.
 */
#include "d88/disk_source.h"

#include <algorithm>
#include <cstdio>

namespace d88 {

std::string PlainGeometry::text() const {
  // Four ints of at most 11 characters, three separators and the terminator need 48 bytes.
  char text[64];
  std::snprintf(text, sizeof text, "%dx%dx%dx%d", static_cast<int>(cylinders),
                static_cast<int>(heads), static_cast<int>(sectors),
                static_cast<int>(sectorSize()));
  return text;
}


bool DiskSource::slotRecordId(int32_t slot, int32_t record, int32_t sizeCode, RecordId* id) {
  const TrackAddress address = trackAddress(slot);
  // Checked before narrowing: 256 would otherwise become 0 and name a different sector.
  for (const int32_t field : {address.cylinder, address.head, record, sizeCode}) {
    if (field < 0 || field > 255) return false;
  }
  *id = {static_cast<uint8_t>(address.cylinder), static_cast<uint8_t>(address.head),
         static_cast<uint8_t>(record), static_cast<uint8_t>(sizeCode)};
  return true;
}

int32_t DiskSource::readSector(int32_t slot, int32_t record, int32_t sizeCode,
                               uint8_t* destination, int32_t length) {
  RecordId id;
  if (!slotRecordId(slot, record, sizeCode, &id)) return 0;
  return readRecord(slot, id, destination, length);
}

const uint8_t* DiskSource::sectorInPlace(int32_t slot, int32_t record, int32_t sizeCode,
                                         int32_t length) {
  RecordId id;
  if (!slotRecordId(slot, record, sizeCode, &id)) return nullptr;
  return recordInPlace(slot, id, length);
}

int32_t DiskSource::trackHeaders(int32_t slot, std::vector<RecordHeader>* headers,
                                 std::vector<uint8_t>* data) {
  // Most tracks hold a few dozen records: a buffer of that size, made
  // larger (and the track walked again) only for a track that fills it.
  const size_t dataBefore = data == nullptr ? 0 : data->size();
  size_t room = std::max<size_t>(headers->capacity(), 64);
  for (;;) {
    headers->resize(room);
    const int32_t count = recordHeaders(slot, headers->data(), static_cast<int32_t>(room), data);
    // Only a count below the room proves that no record was left out; a full buffer means another
    // try. From 64 the room grows to 1,024, 16,384 and then the cap.
    if (static_cast<size_t>(count) < room || room >= static_cast<size_t>(kMostTrackRecords)) {
      headers->resize(static_cast<size_t>(count));
      return count;
    }
    // The next walk appends the track's data from its start, so what this one added must go, or
    // the first records would appear twice.
    if (data != nullptr) data->resize(dataBefore);
    room = std::min(room * 16, static_cast<size_t>(kMostTrackRecords));
  }
}

bool DiskSource::sectorReadError(int32_t slot, int32_t record, int32_t sizeCode) {
  RecordId id;
  // Also false when no ID can be formed, so false does not show that the sector exists.
  return slotRecordId(slot, record, sizeCode, &id) && isReadError(recordStatus(slot, id));
}

}  // namespace d88
