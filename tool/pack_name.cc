/*
 * Makes names fit for a D88 name field: takes the stem of a path, turns UTF-8 into Shift_JIS and
 * cuts the result at a character boundary. The cut looks for Shift_JIS lead bytes, so text has to
 * be converted before it is cut.
 */
#include "tool/pack_name.h"

#include <algorithm>
#include <map>

#include "d88/d88_format.h"

namespace d88unpack {

namespace {

// Whether `byte` begins a two-byte Shift_JIS character.
bool isLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The bytes of the UTF-8 character that `byte` begins; 0 for a byte that
// begins none.
size_t utf8Length(unsigned char byte) {
  if (byte < 0x80) return 1;
  // 0xC0 and 0xC1 could begin only overlong forms, so they count as beginning no character.
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::string fileStem(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // A dot at position 0 belongs to the name, so ".hdm" stays whole; "a.b.hdm" loses only its last
  // extension.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

std::string cutToNameField(const std::string& name, bool* cut) {
  size_t end = 0;
  while (end < name.size()) {
    const size_t next = end + (isLeadByte(static_cast<unsigned char>(name[end])) ? 2 : 1);
    // With 15 single bytes before a two-byte character, next is 17, so the cut stays at 15 and the
    // pair is dropped whole.
    if (next > static_cast<size_t>(d88::kNameSize)) break;
    end = next;
  }
  // A lone lead byte at the end of the name counts as two, which puts end one past the size.
  // Without this the name would be reported as cut wrongly.
  end = std::min(end, name.size());
  *cut = end < name.size();
  return name.substr(0, end);
}

std::string utf8ToShiftJis(Cp932Converter& converter, const std::string& utf8,
                           bool keepControls) {
  // Every character of the code page, by its UTF-8 form: made once, the
  // first code of a character that several give kept.
  std::map<std::string, std::string> codes;
  std::string text;
  for (unsigned byte = 0x20; byte < 0x100; ++byte) {
    const unsigned char first = static_cast<unsigned char>(byte);
    if (isLeadByte(first)) {
      for (unsigned second = 0x40; second <= 0xFC; ++second) {
        const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
        std::string form;
        // emplace leaves an existing entry alone, so the lowest code wins for a character that
        // several codes give.
        if (converter.toUtf8(pair, 2, &form)) codes.emplace(form, std::string(pair, 2));
      }
      continue;
    }
    const char single = static_cast<char>(first);
    std::string form;
    if (converter.toUtf8(&single, 1, &form)) codes.emplace(form, std::string(1, single));
  }
  for (size_t at = 0; at < utf8.size();) {
    if (keepControls && static_cast<unsigned char>(utf8[at]) < 0x20) {
      text += utf8[at++];
      continue;
    }
    size_t length = utf8Length(static_cast<unsigned char>(utf8[at]));
    // A broken or truncated character is passed one byte at a time, so the bytes after it are
    // still looked up.
    if (length == 0 || at + length > utf8.size()) length = 1;
    const auto found = codes.find(utf8.substr(at, length));
    text += found == codes.end() ? std::string("?") : found->second;
    at += length;
  }
  return text;
}

}  // namespace d88unpack
