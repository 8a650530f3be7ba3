/*
 * Writes images one after another to a byte sink, strictly front to back. beginImage works out the
 * whole header and track table from sizes given in advance, writeRecord then fills the slots in
 * ascending order, and endImage closes the image once every slot is full. A cursor of slot,
 * records and data bytes holds each record to those sizes. The first refusal or sink failure sets
 * a flag that makes later begin, write and end calls fail.
 */
#include "d88/d88_writer.h"

#include <cstring>
#include <limits>

namespace d88 {

// Returns -1 for sizes that cannot be stored. Data is bounded by the record count, so a slot of no
// records may claim no data bytes.
int64_t imageBytes(const TrackSizes& tracks) {
  int64_t bytes = kHeaderSize;
  for (const TrackSize& track : tracks) {
    if (track.records < 0 || track.records > kMostTrackRecords || track.dataBytes < 0 ||
        track.dataBytes > int64_t{track.records} * kMostRecordData) {
      return -1;
    }
    // At most 65,535 x (16 + 65,535) bytes a slot and 164 slots: no overflow.
    bytes += int64_t{track.records} * kSectorHeaderSize + track.dataBytes;
  }
  return bytes <= std::numeric_limits<int32_t>::max() ? bytes : -1;
}

bool D88Writer::fail() {
  failed_ = true;
  return false;
}

bool D88Writer::send(const uint8_t* bytes, size_t size) {
  return size == 0 || sink_.write(bytes, size) || fail();
}

// Slots of no records count as full, so the cursor passes runs of them. If every slot is empty it
// reaches kTrackSlots at once and endImage may follow directly.
void D88Writer::skipFullSlots() {
  while (slot_ < kTrackSlots &&
         slotRecords_ == tracks_[static_cast<size_t>(slot_)].records) {
    ++slot_;
    slotRecords_ = 0;
    slotDataBytes_ = 0;
  }
}

bool D88Writer::beginImage(const ImageFields& fields, const TrackSizes& tracks) {
  if (failed_ || inImage_ || images_ >= kMaxImages) return fail();
  const int64_t size = imageBytes(tracks);
  if (size < 0) return fail();
  uint8_t header[kHeaderSize] = {};
  std::memcpy(header + kNameOffset, fields.name.data(), fields.name.size());
  header[kWriteProtectOffset] = fields.writeProtect;
  header[kMediaTypeOffset] = fields.mediaType;
  writeLe32(header + kImageSizeOffset, static_cast<uint32_t>(size));
  // Tracks follow the header in slot order, each where the one before ends.
  int64_t offset = kHeaderSize;
  for (int32_t slot = 0; slot < kTrackSlots; ++slot) {
    const TrackSize& track = tracks[static_cast<size_t>(slot)];
    if (track.records == 0) {
      // An offset equal to the image size still lies within the image for the reader, yet has no
      // record behind it.
      if (track.empty) writeLe32(header + kTrackTableOffset + 4 * slot, static_cast<uint32_t>(size));
      continue;
    }
    writeLe32(header + kTrackTableOffset + 4 * slot, static_cast<uint32_t>(offset));
    offset += int64_t{track.records} * kSectorHeaderSize + track.dataBytes;
  }
  if (!send(header, sizeof header)) return false;
  inImage_ = true;
  tracks_ = tracks;
  slot_ = 0;
  slotRecords_ = 0;
  slotDataBytes_ = 0;
  skipFullSlots();
  return true;
}

bool D88Writer::writeRecord(const RecordHeader& header, const uint8_t* data) {
  if (failed_ || !inImage_ || slot_ >= kTrackSlots) return fail();
  const TrackSize& track = tracks_[static_cast<size_t>(slot_)];
  // Checked before anything is sent, so a refused record leaves no partial header in the sink.
  if (slotDataBytes_ + header.dataSize > track.dataBytes || (data == nullptr && header.dataSize > 0)) {
    return fail();
  }
  uint8_t bytes[kSectorHeaderSize] = {};
  bytes[kRecordCylinderOffset] = header.c;
  bytes[kRecordHeadOffset] = header.h;
  bytes[kRecordRecordOffset] = header.r;
  bytes[kRecordSizeCodeOffset] = header.n;
  writeLe16(bytes + kRecordSectorCountOffset, header.sectorCount);
  bytes[kRecordDensityOffset] = header.density;
  bytes[kRecordDeletedOffset] = header.deleted;
  bytes[kRecordStatusOffset] = header.status;
  writeLe16(bytes + kRecordDataSizeOffset, header.dataSize);
  if (!send(bytes, sizeof bytes) || !send(data, header.dataSize)) return false;
  ++slotRecords_;
  slotDataBytes_ += header.dataSize;
  // A slot's last record must bring its data bytes to what it was given.
  if (slotRecords_ == track.records && slotDataBytes_ != track.dataBytes) return fail();
  skipFullSlots();
  return true;
}

bool D88Writer::endImage() {
  if (failed_ || !inImage_ || slot_ < kTrackSlots) return fail();
  inImage_ = false;
  ++images_;
  return true;
}

}  // namespace d88
