// Layout of a D88 container file.
//
// A container holds one or more disk images laid end to end. Each image is a
// fixed 688-byte header followed by track data; every offset inside an image is
// counted from the image's first byte. A track is a run of sector records, each
// a 16-byte header followed by the sector's data. All integers are
// little-endian. Only the fields named here are interpreted.
#ifndef D88_D88_FORMAT_H_
#define D88_D88_FORMAT_H_

#include <cstdint>

namespace d88 {

// The most images one container is scanned for.
constexpr int32_t kMaxImages = 64;
// Entries in an image's track offset table.
constexpr int32_t kTrackSlots = 164;
// Bytes of an image header.
constexpr int32_t kHeaderSize = 688;
// Bytes of a sector record header.
constexpr int32_t kSectorHeaderSize = 16;

// Image header fields (byte offsets from the image's first byte).
constexpr int32_t kNameOffset = 0x00;
constexpr int32_t kNameSize = 16;
// The name field as a whole: the name's 16 bytes and the zero that ends a
// name of 16 (bytes 0x11 to 0x19 after it are reserved and written as 0).
constexpr int32_t kNameFieldSize = 17;
constexpr int32_t kWriteProtectOffset = 0x1A;
constexpr int32_t kMediaTypeOffset = 0x1B;
constexpr int32_t kImageSizeOffset = 0x1C;
constexpr int32_t kTrackTableOffset = 0x20;

// The write-protect byte of a protected disk (an unprotected one holds 0).
constexpr uint8_t kWriteProtected = 0x10;
// The media bytes of the three kinds of floppy disk.
constexpr uint8_t kMedia2D = 0x00;
constexpr uint8_t kMedia2DD = 0x10;
constexpr uint8_t kMedia2HD = 0x20;
// The most records a track's walk takes, and the most data bytes a record
// header can give (its 16-bit fields).
constexpr int32_t kMostTrackRecords = 65535;
constexpr int32_t kMostRecordData = 65535;

// Sector record header fields (byte offsets from the record's first byte).
constexpr int32_t kRecordCylinderOffset = 0;
constexpr int32_t kRecordHeadOffset = 1;
constexpr int32_t kRecordRecordOffset = 2;
constexpr int32_t kRecordSizeCodeOffset = 3;
constexpr int32_t kRecordSectorCountOffset = 4;
constexpr int32_t kRecordDensityOffset = 6;
constexpr int32_t kRecordDeletedOffset = 7;
constexpr int32_t kRecordStatusOffset = 8;
constexpr int32_t kRecordDataSizeOffset = 14;

// The unsigned value of two bytes, least significant first.
inline uint16_t readLe16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The value of four bytes, least significant first, as a signed 32-bit
// integer: a field whose top bit is set reads as negative. Built byte by byte,
// so neither the host's byte order nor the alignment of the bytes matters.
inline int32_t readLe32(const uint8_t* bytes) {
  const uint32_t value = static_cast<uint32_t>(bytes[0]) |
                         static_cast<uint32_t>(bytes[1]) << 8 |
                         static_cast<uint32_t>(bytes[2]) << 16 |
                         static_cast<uint32_t>(bytes[3]) << 24;
  if (value <= 0x7FFFFFFFu) return static_cast<int32_t>(value);
  // Two's complement without relying on an out-of-range conversion.
  return -static_cast<int32_t>(~value) - 1;
}

// Stores `value` as two or four bytes, least significant first.
inline void writeLe16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}
inline void writeLe32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace d88

#endif  // D88_D88_FORMAT_H_
