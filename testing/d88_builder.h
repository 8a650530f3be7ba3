// Assembles D88 containers in memory for tests, benchmarks and fuzz seeds.
// Every header field can be set, including values a well-formed container
// never holds (wrong data sizes, zero counts, offsets anywhere); truncation and
// byte flips are done on the returned bytes.
#ifndef TESTING_D88_BUILDER_H_
#define TESTING_D88_BUILDER_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace d88test {

using Bytes = std::vector<uint8_t>;

struct SectorRecord {
  uint8_t c = 0;
  uint8_t h = 0;
  uint8_t r = 1;
  uint8_t n = 3;
  // Written into the header; by default the number of records of its track.
  std::optional<uint16_t> sectorCount;
  Bytes data;
  // Written into the header; by default data.size(). Only `data` is laid out,
  // so a different value makes the next record start elsewhere.
  std::optional<uint16_t> dataSize;
  // The controller's status when imaged (0xB0: a data CRC error; 0x10: a
  // deleted-data mark read cleanly).
  uint8_t status = 0;
};

struct Image {
  // Up to 16 raw bytes; shorter names are zero-filled.
  std::string name;
  uint8_t mediaType = 0;
  // Written into the header; by default the length of the built image.
  std::optional<int32_t> imageSize;
  // Track slot -> its records. Tracks are laid out after the header in slot
  // order and their offsets entered in the track table.
  std::map<int, std::vector<SectorRecord>> tracks;
  // Track slot -> offset written into the table in place of the computed one.
  std::map<int, int32_t> trackOffsets;
  // Raw bytes appended after the tracks, inside the image.
  Bytes trailer;
};

// The image of a raw sector image `raw` (logical sectors in order, as a
// FAT volume's tools write it) of `heads` heads and `sectorsPerTrack`
// sectors of 128 << `sizeCode` bytes per track: logical sector s becomes
// record s % spt + 1 of cylinder s / (spt x heads), head (s / spt) % heads,
// in track slot 2 x cylinder + head. A short last track is padded with
// zeros.
Image imageFromRaw(const Bytes& raw, int heads, int sectorsPerTrack, int sizeCode,
                   uint8_t mediaType = 0);

// The image of a 2D disk of 256-byte records from its bytes `disk` (80
// track slots of 16 records in slot order, logical record s at byte
// s x 256), every record with the ID of its place.
Image twoDImage(const Bytes& disk, const std::string& name);

// Bytes of one image: header, then tracks, then the trailer.
Bytes buildImage(const Image& image);
// The images laid end to end.
Bytes buildContainer(const std::vector<Image>& images);
// Offset of slot `slot`'s first record within buildImage(image), or 0 when
// the image has no such track (the table entry may be overridden).
int32_t laidOutTrackOffset(const Image& image, int slot);

// Helpers for the little-endian fields of test fixtures.
void putLe16(Bytes& bytes, size_t offset, uint16_t value);
void putLe32(Bytes& bytes, size_t offset, uint32_t value);

// Paths are UTF-8 on Windows, bytes as they are on POSIX systems.
// Writes `bytes` to `path`, replacing it; aborts the test program on failure.
void writeFile(const std::string& path, const Bytes& bytes);
// The whole content of `path`, or nullopt when it cannot be read.
std::optional<Bytes> readFile(const std::string& path);

}  // namespace d88test

#endif  // TESTING_D88_BUILDER_H_
