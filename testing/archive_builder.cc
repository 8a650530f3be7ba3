/*
 * Lays out zip, tar and gzip bytes one field after another in a growing vector, with no
 * compression. A zip is built in two buffers at once, local entries and central directory, which
 * are joined at the end. A tar gets a 512-byte header per member, and gzip wraps its input in
 * stored blocks. Zip and gzip share one CRC routine and the little-endian append helpers. Names,
 * flags and declared sizes go in unchecked.
 */
#include "testing/archive_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace d88test {

namespace {

// Bit-by-bit CRC-32 without a table. `0u - (crc & 1u)` is all ones when the low bit is set and
// zero otherwise, so the polynomial is applied without a branch. Empty data gives 0.
uint32_t crc32(const Bytes& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put16(Bytes* out, uint32_t value) {
  out->push_back(static_cast<uint8_t>(value));
  out->push_back(static_cast<uint8_t>(value >> 8));
}

void put32(Bytes* out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

void append(Bytes* out, const std::string& text) { out->insert(out->end(), text.begin(), text.end()); }

}  // namespace

Bytes buildZip(const std::vector<ArchiveMember>& members) {
  Bytes out;
  Bytes directory;
  for (const ArchiveMember& member : members) {
    // Taken before the local header is appended, because the central directory entry must point at
    // that header's first byte.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = crc32(member.data);
    const uint32_t size = static_cast<uint32_t>(member.data.size());
    const uint32_t nameSize = static_cast<uint32_t>(member.name.size());
    put32(&out, 0x04034B50);
    put16(&out, 20);
    put16(&out, member.zipFlags);
    for (const uint32_t field : {0u, 0u, 0u}) put16(&out, field);  // method, time, date
    // The compressed and uncompressed sizes are equal because method 0 stores the data as it is.
    for (const uint32_t field : {crc, size, size}) put32(&out, field);
    put16(&out, nameSize);
    put16(&out, 0);
    append(&out, member.name);
    out.insert(out.end(), member.data.begin(), member.data.end());

    put32(&directory, 0x02014B50);
    put16(&directory, 20);
    put16(&directory, 20);
    put16(&directory, member.zipFlags);
    for (const uint32_t field : {0u, 0u, 0u}) put16(&directory, field);
    for (const uint32_t field : {crc, size, size}) put32(&directory, field);
    put16(&directory, nameSize);
    for (const uint32_t field : {0u, 0u, 0u, 0u}) put16(&directory, field);
    put32(&directory, 0);
    put32(&directory, offset);
    append(&directory, member.name);
  }
  // Must be read before the directory is appended; the end record needs the place where the
  // directory starts.
  const uint32_t directoryAt = static_cast<uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  put32(&out, 0x06054B50);
  put16(&out, 0);
  put16(&out, 0);
  put16(&out, static_cast<uint32_t>(members.size()));
  put16(&out, static_cast<uint32_t>(members.size()));
  put32(&out, static_cast<uint32_t>(directory.size()));
  put32(&out, directoryAt);
  put16(&out, 0);
  return out;
}

Bytes buildTar(const std::vector<ArchiveMember>& members) {
  Bytes out;
  for (const ArchiveMember& member : members) {
    uint8_t header[512] = {};
    // At most 99 bytes are copied, so the 100-byte name field keeps a closing zero; a longer name
    // is cut.
    std::memcpy(header, member.name.data(), std::min<size_t>(member.name.size(), 99));
    const bool directory = !member.name.empty() && member.name.back() == '/';
    // Only the header takes the declared size. The data below is written and padded by its real
    // length, so the two may disagree.
    const int64_t size = member.declaredSize >= 0 ? member.declaredSize
                                                  : static_cast<int64_t>(member.data.size());
    std::snprintf(reinterpret_cast<char*>(header + 100), 8, "%07o", directory ? 0755 : 0644);
    std::snprintf(reinterpret_cast<char*>(header + 108), 8, "%07o", 0);
    std::snprintf(reinterpret_cast<char*>(header + 116), 8, "%07o", 0);
    // Eleven octal digits and the closing zero fill the field: a size of 10 becomes "00000000012".
    std::snprintf(reinterpret_cast<char*>(header + 124), 12, "%011llo",
                  static_cast<unsigned long long>(size));
    std::snprintf(reinterpret_cast<char*>(header + 136), 12, "%011o", 0);
    header[156] = directory ? '5' : '0';
    std::memcpy(header + 257, "ustar", 6);
    std::memcpy(header + 263, "00", 2);
    // The checksum counts its own field as eight spaces, so this follows every other field and
    // precedes the sum.
    std::memset(header + 148, ' ', 8);
    unsigned sum = 0;
    for (const uint8_t byte : header) sum += byte;
    std::snprintf(reinterpret_cast<char*>(header + 148), 8, "%06o", sum);
    out.insert(out.end(), header, header + 512);
    out.insert(out.end(), member.data.begin(), member.data.end());
    // Pads to a full 512-byte block: 522 bytes grow to 1024, and an empty member adds nothing.
    out.resize((out.size() + 511) / 512 * 512, 0);
  }
  out.resize(out.size() + 1024, 0);
  return out;
}

Bytes gzipped(const Bytes& data) {
  Bytes out = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0xFF};
  size_t at = 0;
  // The body runs once even for empty data, since the stream needs a final block. 70000 bytes give
  // blocks of 65535 and 4465, the second marked final.
  do {
    const size_t piece = std::min<size_t>(data.size() - at, 0xFFFF);
    out.push_back(at + piece == data.size() ? 1 : 0);  // the final block?
    put16(&out, static_cast<uint32_t>(piece));
    put16(&out, static_cast<uint32_t>(~piece & 0xFFFF));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + piece));
    at += piece;
  } while (at < data.size());
  put32(&out, crc32(data));
  put32(&out, static_cast<uint32_t>(data.size()));
  return out;
}

}  // namespace d88test
