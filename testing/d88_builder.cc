/*
 * Turns an Image description into D88 bytes: a 688-byte header with the track table, then each
 * track's records, then the trailer. Two helpers go the other way in, cutting a flat disk into
 * records with matching IDs. Layout follows the real data lengths; overrides for counts, sizes and
 * offsets change only what the header fields say. laidOutTrackOffset repeats the layout of
 * buildImage, so the two must change together. File reading and writing for the tests is here as
 * well.
 */
#include "testing/d88_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace d88test {

namespace {

constexpr size_t kHeaderSize = 688;
constexpr size_t kRecordHeaderSize = 16;

// The resize zero-fills each record header, so the bytes not set below stay 0. The default sector
// count is that of the whole track, repeated in each record.
Bytes buildTrack(const std::vector<SectorRecord>& records) {
  Bytes track;
  for (const SectorRecord& record : records) {
    const size_t at = track.size();
    track.resize(at + kRecordHeaderSize + record.data.size());
    track[at + 0] = record.c;
    track[at + 1] = record.h;
    track[at + 2] = record.r;
    track[at + 3] = record.n;
    track[at + 8] = record.status;
    putLe16(track, at + 4,
            record.sectorCount.value_or(static_cast<uint16_t>(records.size())));
    putLe16(track, at + 14,
            record.dataSize.value_or(static_cast<uint16_t>(record.data.size())));
    std::copy(record.data.begin(), record.data.end(),
              track.begin() + static_cast<long>(at + kRecordHeaderSize));
  }
  return track;
}

}  // namespace

// The checked access throws std::out_of_range when a byte falls past the end, and the vector is
// never grown.
void putLe16(Bytes& bytes, size_t offset, uint16_t value) {
  bytes.at(offset) = static_cast<uint8_t>(value);
  bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void putLe32(Bytes& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
  }
}

// `disk` must hold at least 80 x 16 x 256 = 327680 bytes; its length is not checked.
Image twoDImage(const Bytes& disk, const std::string& name) {
  Image image;
  image.name = name;
  for (int slot = 0; slot < 80; ++slot) {
    for (int r = 1; r <= 16; ++r) {
      SectorRecord record;
      record.c = static_cast<uint8_t>(slot / 2);
      record.h = static_cast<uint8_t>(slot % 2);
      record.r = static_cast<uint8_t>(r);
      record.n = 1;
      // Slot 3, record 2 is logical record 3 x 16 + 1 = 49, at byte 12544.
      const size_t at = (16 * static_cast<size_t>(slot) + static_cast<size_t>(r - 1)) * 256;
      record.data.assign(disk.begin() + static_cast<long>(at),
                         disk.begin() + static_cast<long>(at + 256));
      image.tracks[slot].push_back(record);
    }
  }
  return image;
}

// Adds up track lengths in the map's slot order, as buildImage does, and ignores trackOffsets. A
// result of 0 cannot be mistaken for a track, since the first one starts at 688.
int32_t laidOutTrackOffset(const Image& image, int slot) {
  size_t offset = kHeaderSize;
  for (const auto& [trackSlot, records] : image.tracks) {
    if (trackSlot == slot) return static_cast<int32_t>(offset);
    offset += buildTrack(records).size();
  }
  return 0;
}

Image imageFromRaw(const Bytes& raw, int heads, int sectorsPerTrack, int sizeCode,
                   uint8_t mediaType) {
  Image image;
  image.mediaType = mediaType;
  const size_t sectorSize = size_t{128} << sizeCode;
  // Rounds up, so a partial last sector is kept and its rest stays zero; empty `raw` gives no
  // tracks.
  const size_t sectors = (raw.size() + sectorSize - 1) / sectorSize;
  for (size_t s = 0; s < sectors; ++s) {
    // With 8 sectors per track and 2 heads, sector 21 falls on cylinder 1, head 0, record 6.
    const int cylinder = static_cast<int>(s) / (sectorsPerTrack * heads);
    const int head = static_cast<int>(s) / sectorsPerTrack % heads;
    SectorRecord record;
    record.c = static_cast<uint8_t>(cylinder);
    record.h = static_cast<uint8_t>(head);
    record.r = static_cast<uint8_t>(static_cast<int>(s) % sectorsPerTrack + 1);
    record.n = static_cast<uint8_t>(sizeCode);
    record.data.assign(sectorSize, 0);
    const size_t at = s * sectorSize;
    std::copy(raw.begin() + static_cast<long>(at),
              raw.begin() + static_cast<long>(std::min(raw.size(), at + sectorSize)),
              record.data.begin());
    // The slot counts two heads per cylinder whatever `heads` is, so a one-headed disk fills only
    // even slots.
    image.tracks[2 * cylinder + head].push_back(record);
  }
  return image;
}

Bytes buildImage(const Image& image) {
  Bytes bytes(kHeaderSize, 0);
  // Stops at 16 bytes, which leaves the zero at offset 16 to end the name.
  for (size_t i = 0; i < image.name.size() && i < 16; ++i) {
    bytes[i] = static_cast<uint8_t>(image.name[i]);
  }
  bytes[0x1B] = image.mediaType;
  for (const auto& [slot, records] : image.tracks) {
    // The current length is the track's offset, so it is entered before the track is appended.
    // Slots 0 to 163 fit in the table, which ends at byte 688.
    putLe32(bytes, 0x20 + 4 * static_cast<size_t>(slot),
            static_cast<uint32_t>(bytes.size()));
    const Bytes track = buildTrack(records);
    bytes.insert(bytes.end(), track.begin(), track.end());
  }
  // Runs after the layout so that an override replaces the computed offset; it may also name a
  // slot that has no track.
  for (const auto& [slot, offset] : image.trackOffsets) {
    putLe32(bytes, 0x20 + 4 * static_cast<size_t>(slot),
            static_cast<uint32_t>(offset));
  }
  bytes.insert(bytes.end(), image.trailer.begin(), image.trailer.end());
  // Written last because the default size must count the tracks and the trailer.
  putLe32(bytes, 0x1C,
          static_cast<uint32_t>(
              image.imageSize.value_or(static_cast<int32_t>(bytes.size()))));
  return bytes;
}

Bytes buildContainer(const std::vector<Image>& images) {
  Bytes container;
  for (const Image& image : images) {
    const Bytes bytes = buildImage(image);
    container.insert(container.end(), bytes.begin(), bytes.end());
  }
  return container;
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Catches a failed open too, since the write then fails as well.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
}

std::optional<Bytes> readFile(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  // Only a failed open gives nullopt; an empty file gives an empty vector.
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in),
               std::istreambuf_iterator<char>());
}

}  // namespace d88test
