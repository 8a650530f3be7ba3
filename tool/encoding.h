// How a run shows names and texts: as the Shift_JIS bytes the disks store,
// or converted to UTF-8 (-u).
#ifndef TOOL_ENCODING_H_
#define TOOL_ENCODING_H_

#include <cstdint>
#include <string>

#include "tool/directory_entry.h"
#include "tool/platform.h"

namespace d88unpack {

class Encoding {
 public:
  // A name or text as shown, and its width on screen in columns.
  struct Shown {
    std::string text;
    int32_t width = 0;
  };

  // The stored bytes as they are, one column each.
  Encoding() = default;
  // UTF-8 through `converter`, which must be available; it stays owned by
  // the caller and must outlive this.
  explicit Encoding(Cp932Converter* converter) : converter_(converter) {}
  // The stored bytes as files are created under them: as they are, but for
  // the names of single-byte character sets (singleByte()).
  static Encoding forFileNames() {
    Encoding encoding;
    encoding.fileNames_ = true;
    return encoding;
  }

  // This encoding, showing names on a terminal where `terminal`: the
  // control bytes 0x00 to 0x1F and 0x7F of what the disk holds are shown as
  // "?", as ls does, so that no name clears a screen or forges a line.
  Encoding onTerminal(bool terminal) const {
    Encoding encoding = *this;
    encoding.terminal_ = terminal;
    return encoding;
  }

  // This encoding, giving the tool's fixed texts in English where
  // `english` (englishText), else in Japanese.
  Encoding inEnglish(bool english) const {
    Encoding encoding = *this;
    encoding.english_ = english;
    return encoding;
  }

  bool isUtf8() const { return converter_ != nullptr; }
  bool isEnglish() const { return english_; }

  // A stored name (or any stored text) as shown. Converted, each Shift_JIS
  // character becomes its UTF-8 form and keeps the width of its stored bytes
  // (one column per single byte, two per double-byte character); a byte that
  // forms no character becomes "%XX" (two upper-case hex digits), three
  // columns wide. The result is then always valid UTF-8 and holds no
  // character that the stored bytes did not.
  Shown show(const std::string& stored) const;

  // A fixed text of the tool (messages.h), converted like a name but never
  // filtered for a terminal; in English its English text where it has one.
  std::string text(const char* stored) const;

  // A name of a disk's single-byte character set (d88fs::CharacterSet::kX1,
  // kPc8801), as shown. Stored bytes are shown as they are; in UTF-8
  // and in the names of files, ASCII stays, half-width katakana (0xA1 to
  // 0xDF) are converted in UTF-8 and kept as they are otherwise, and every
  // other byte (graphic characters no host has, control bytes, and those
  // the system refuses in a name: systemRefusesCharacter) becomes "%XX".
  Shown singleByte(const std::string& stored) const;

  // The text of a file of a disk's single-byte character set (a BASIC
  // program's listing), as written: the stored bytes as they are; in UTF-8,
  // a Shift_JIS double-byte character (a lead byte 0x81 to 0x9F or 0xE0 to
  // 0xFC and a trail byte 0x40 to 0x7E or 0x80 to 0xFC that code page 932
  // maps) is converted as Shift_JIS, ASCII (control bytes and line ends
  // included) stays, half-width katakana are converted, and every other
  // byte becomes "%XX". Names keep singleByte()'s rule.
  std::string singleByteText(const std::string& stored) const;

  // The text of a file stored in `set`, as written: singleByteText() for
  // the single-byte sets; for Shift_JIS the bytes converted as show()
  // converts them, never filtered for a terminal.
  std::string fileText(d88fs::CharacterSet set, const std::string& stored) const;

  // The entry's own name as shown: in UTF-8 its long name where it has one
  // (as wide on screen as its characters: two columns for East Asian wide
  // ones), else its name in the case its flags give (casedName); singleByte()
  // for a name of a single-byte character set (d88fs::Entry::characterSet); otherwise show(name), but
  // where the system shows long names in code page 932 (Windows,
  // toCodePage932) the long name so.
  Shown nameOf(const DirectoryEntry& entry) const;
  // The entry's path (directory and name) as shown.
  Shown pathOf(const DirectoryEntry& entry) const;

 private:
  // show() without the terminal's filter.
  Shown converted(const std::string& stored) const;

  Cp932Converter* converter_ = nullptr;
  bool fileNames_ = false;
  bool terminal_ = false;
  bool english_ = false;
};

// The characters of Shift_JIS text: a lead byte (0x81 to 0x9F, 0xE0 to 0xFC)
// and the byte after it are one character, every other byte is one. Returns
// the length of the character at text[at] (1 or 2; 1 for a lead byte that
// ends the text).
size_t shiftJisCharacterLength(const std::string& text, size_t at);

// The length of the UTF-8 character at text[at] (1 to 4), as its first byte
// says, bounded by the end of the text; 1 for a byte that starts none.
size_t utf8CharacterLength(const std::string& text, size_t at);

// The width on screen of UTF-8 text: two columns for each East Asian wide
// character (U+1100 and up, but for the half-width forms U+FF61 to U+FFDC),
// one for every other.
int32_t utf8Width(const std::string& text);

}  // namespace d88unpack

#endif  // TOOL_ENCODING_H_
