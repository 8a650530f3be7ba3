/*
 * Gathers the 16-bit units of long-name entries in the order they lie on disk, last part first,
 * and turns them into UTF-8. expected_ carries the state between calls: above 0 while parts are
 * due, 0 once part 1 is in, -1 after a break. nameFor() gives a name only at 0, so every part has
 * to be added before it is asked.
 */
#include "fs/fat/long_name.h"

#include "d88/d88_format.h"

namespace d88fs {
namespace fat {

namespace {

constexpr int kUnitsPerEntry = 13;
// 20 entries of 13 units hold the longest name, 255 characters.
constexpr int kMostParts = 20;
constexpr uint8_t kLastPart = 0x40;
constexpr int kUnitOffsets[kUnitsPerEntry] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

void appendUtf8(uint32_t code, std::string* text) {
  if (code < 0x80) {
    *text += static_cast<char>(code);
  } else if (code < 0x800) {
    *text += static_cast<char>(0xC0 | code >> 6);
    *text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *text += static_cast<char>(0xE0 | code >> 12);
    *text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *text += static_cast<char>(0xF0 | code >> 18);
    *text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    *text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

uint8_t shortNameChecksum(const uint8_t* name) {
  uint8_t sum = 0;
  for (int i = 0; i < 11; ++i) {
    // A rotation right by one bit, then the name byte added modulo 256: a sum of 0x41 becomes 0xA0
    // before the addition.
    sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + name[i]);
  }
  return sum;
}

void LongNameEntries::add(const uint8_t* entry) {
  const int sequence = entry[0] & 0x1F;
  if (entry[0] & kLastPart) {
    if (sequence < 1 || sequence > kMostParts) {
      expected_ = -1;
      return;
    }
    checksum_ = entry[13];
    units_.assign(static_cast<size_t>(sequence) * kUnitsPerEntry, 0xFFFF);
  } else if (expected_ < 1 || sequence != expected_ || entry[13] != checksum_) {
    // Testing expected_ below 1 also keeps out sequence 0, which would otherwise match a finished
    // collection and index units_ before its start.
    expected_ = -1;
    return;
  }
  for (int i = 0; i < kUnitsPerEntry; ++i) {
    units_[static_cast<size_t>((sequence - 1) * kUnitsPerEntry + i)] =
        d88::readLe16(entry + kUnitOffsets[i]);
  }
  expected_ = sequence - 1;
}

std::string LongNameEntries::nameFor(const uint8_t* entry) const {
  if (expected_ != 0 || shortNameChecksum(entry) != checksum_) return std::string();
  std::string name;
  for (size_t i = 0; i < units_.size() && units_[i] != 0; ++i) {
    uint32_t code = units_[i];
    if (code >= 0xDC00 && code <= 0xDFFF) return std::string();
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 1 >= units_.size() || units_[i + 1] < 0xDC00 || units_[i + 1] > 0xDFFF) {
        return std::string();
      }
      // ++i takes the low half as well: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (units_[++i] - 0xDC00);
    }
    appendUtf8(code, &name);
  }
  return name;
}

}  // namespace fat
}  // namespace d88fs
