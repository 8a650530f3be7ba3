/*
 * Converts code page 932 bytes to UTF-8 by looking each character up in the generated tables. The
 * loop takes one byte, or a lead byte with its second, and encodes the value found into a local
 * string, which reaches the caller only when every character converted.
 */
#include "tool/cp932_table.h"

#include <cstdint>

namespace d88unpack {

namespace {

#include "tool/cp932_table.inc"

constexpr uint16_t kNone = 0xFFFF;

bool isLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

void appendUtf8(uint16_t code, std::string* utf8) {
  if (code < 0x80) {
    *utf8 += static_cast<char>(code);
  } else if (code < 0x800) {
    *utf8 += static_cast<char>(0xC0 | code >> 6);
    *utf8 += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *utf8 += static_cast<char>(0xE0 | code >> 12);
    *utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *utf8 += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

bool cp932TableKnown() { return kTableKnown; }

bool cp932ToUtf8(const char* bytes, size_t size, std::string* utf8) {
  std::string converted;
  for (size_t at = 0; at < size;) {
    const uint8_t byte = static_cast<uint8_t>(bytes[at]);
    uint16_t code = kNone;
    if (!isLeadByte(byte)) {
      code = kSingleBytes[byte];
      ++at;
    } else if (at + 1 < size) {
      const uint8_t second = static_cast<uint8_t>(bytes[at + 1]);
      // Each lead byte has a row of 189 second bytes, 0x40 to 0xFC: 0x83 0x65 gives 2 * 189 + 37 =
      // 415.
      if (second >= 0x40 && second <= 0xFC) code = kDoubleBytes[(byte - 0x81) * 189 + (second - 0x40)];
      at += 2;
    }
    if (code == kNone) return false;
    appendUtf8(code, &converted);
  }
  utf8->append(converted);
  return true;
}

}  // namespace d88unpack
