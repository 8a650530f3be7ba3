#include "tool/encoding.h"

#include <algorithm>
#include <cstdio>

#include "tool/messages_english.h"

namespace d88unpack {

size_t shiftJisCharacterLength(const std::string& text, size_t at) {
  const uint8_t byte = static_cast<uint8_t>(text[at]);
  const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  return lead && at + 1 < text.size() ? 2 : 1;
}

size_t utf8CharacterLength(const std::string& text, size_t at) {
  const uint8_t byte = static_cast<uint8_t>(text[at]);
  const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  return std::min(length, text.size() - at);
}

int32_t utf8Width(const std::string& text) {
  int32_t width = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t length = utf8CharacterLength(text, at);
    uint32_t code = length == 1 ? static_cast<uint8_t>(text[at])
                                : static_cast<uint8_t>(text[at]) & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) code = code << 6 | (static_cast<uint8_t>(text[at + i]) & 0x3F);
    width += code >= 0x1100 && !(code >= 0xFF61 && code <= 0xFFDC) ? 2 : 1;
    at += length;
  }
  return width;
}

namespace {

// Whether every byte of `set` is a character of its own. The X1's, the
// PC-8801's and the FM-7's sets agree on ASCII and the half-width katakana,
// and the graphic characters of each, which no host has, become bytes, so
// all three are shown alike: no byte of the FM-7's set is known to need a
// table of its own.
bool isSingleByte(d88fs::CharacterSet set) {
  switch (set) {
    case d88fs::CharacterSet::kX1:
    case d88fs::CharacterSet::kPc8801:
    case d88fs::CharacterSet::kFm7:
      return true;
    case d88fs::CharacterSet::kShiftJis:
      break;
  }
  return false;
}

}  // namespace

Encoding::Shown Encoding::nameOf(const DirectoryEntry& entry) const {
  if (isSingleByte(entry.characterSet)) return singleByte(entry.name);
  if (converter_ == nullptr) {
    // Where files are created under their long names, the listing shows
    // and matches the name a file gets, as the system's code page holds it.
    std::string longName;
    if (!entry.longName.empty() && toCodePage932(entry.longName, &longName)) {
      return show(longName);
    }
    return show(entry.name);
  }
  if (entry.longName.empty()) return show(entry.casedName.empty() ? entry.name : entry.casedName);
  Shown shown;
  shown.text = entry.longName;
  shown.width = utf8Width(entry.longName);
  return shown;
}

Encoding::Shown Encoding::pathOf(const DirectoryEntry& entry) const {
  Shown shown = nameOf(entry);
  if (converter_ != nullptr) {
    shown.text = entry.utf8Directory + shown.text;
    shown.width += entry.utf8DirectoryWidth;
  } else {
    const Shown directory = show(entry.directory);
    shown.text = directory.text + shown.text;
    shown.width += directory.width;
  }
  return shown;
}

Encoding::Shown Encoding::singleByte(const std::string& stored) const {
  if (converter_ == nullptr && !fileNames_) return show(stored);
  Shown shown;
  for (const char c : stored) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F && !systemRefusesCharacter(c)) {
      shown.text += c;
    } else if (byte >= 0xA1 && byte <= 0xDF &&
               (converter_ == nullptr || converter_->toUtf8(&c, 1, &shown.text))) {
      if (converter_ == nullptr) shown.text += c;
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      shown.text += escape;
      shown.width += 2;
    }
    shown.width += 1;
  }
  return shown;
}

std::string Encoding::singleByteText(const std::string& stored) const {
  if (converter_ == nullptr) return stored;
  std::string text;
  for (size_t at = 0; at < stored.size(); ++at) {
    const char c = stored[at];
    const uint8_t byte = static_cast<uint8_t>(c);
    // Kanji in REM lines and strings are stored as Shift_JIS, as the
    // machines' kanji BASICs write them.
    const uint8_t next = at + 1 < stored.size() ? static_cast<uint8_t>(stored[at + 1]) : 0;
    const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    const bool trail = (next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC);
    if (lead && trail && converter_->toUtf8(&stored[at], 2, &text)) {
      ++at;
      continue;
    }
    if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF && converter_->toUtf8(&c, 1, &text))) {
      if (byte < 0x80) text += c;
      continue;
    }
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", byte);
    text += escape;
  }
  return text;
}

std::string Encoding::fileText(d88fs::CharacterSet set, const std::string& stored) const {
  return isSingleByte(set) ? singleByteText(stored) : converted(stored).text;
}

Encoding::Shown Encoding::show(const std::string& stored) const {
  Shown shown = converted(stored);
  if (!terminal_) return shown;
  // No byte of a UTF-8 or Shift_JIS character is below 0x40 but the
  // single-byte ones, so the control bytes stand for themselves.
  for (char& c : shown.text) {
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

std::string Encoding::text(const char* stored) const {
  if (english_) {
    // English texts are ASCII, the same in either encoding.
    const char* const english = englishText(stored);
    if (english != nullptr) return english;
  }
  return converted(stored).text;
}

Encoding::Shown Encoding::converted(const std::string& stored) const {
  Shown shown;
  if (converter_ == nullptr) {
    shown.text = stored;
    shown.width = static_cast<int32_t>(stored.size());
    return shown;
  }
  for (size_t at = 0; at < stored.size();) {
    const uint8_t byte = static_cast<uint8_t>(stored[at]);
    if (byte < 0x80) {
      shown.text += stored[at];
      shown.width += 1;
      ++at;
      continue;
    }
    // What can form a character: a lead byte with a second byte of 0x40 to
    // 0x7E or 0x80 to 0xFC, or a half-width katakana byte (0xA1 to 0xDF).
    // Whether it does is the converter's to say.
    const size_t length = shiftJisCharacterLength(stored, at);
    const uint8_t second = length == 2 ? static_cast<uint8_t>(stored[at + 1]) : 0;
    const bool candidate = length == 2
                               ? (second >= 0x40 && second <= 0xFC && second != 0x7F)
                               : (byte >= 0xA1 && byte <= 0xDF);
    if (candidate && converter_->toUtf8(stored.data() + at, length, &shown.text)) {
      shown.width += static_cast<int32_t>(length);
      at += length;
      continue;
    }
    // Not a character: the byte stands for itself, and the one after it (a
    // lead byte's would-be second byte) starts afresh.
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", byte);
    shown.text += escape;
    shown.width += 3;
    ++at;
  }
  return shown;
}

}  // namespace d88unpack
