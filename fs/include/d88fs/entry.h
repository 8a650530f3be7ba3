// One entry of a directory as every file system gives it: what the listing,
// the JSON objects and every mode see of it, whatever disk it comes from.
#ifndef D88FS_ENTRY_H_
#define D88FS_ENTRY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace d88fs {

enum class EntryKind {
  kFile,       // a file with bytes of its own
  kDirectory,  // holds entries of its own
  kLabel,      // names the volume; no bytes
};

// The character set that a name or a text is stored in, which says how its
// bytes become characters.
enum class CharacterSet {
  // Shift_JIS, as MS-DOS writes it (the FAT disks): 0x81 to 0x9F and 0xE0
  // to 0xFC lead a character of two bytes, 0xA1 to 0xDF are half-width
  // katakana.
  kShiftJis,
  // The single-byte sets of the disk BASICs' machines: 0x20 to 0x7E ASCII,
  // 0xA1 to 0xDF half-width katakana, the rest graphic characters that no
  // other system has (each machine its own).
  kX1,      // the X1's (Hu-BASIC)
  kPc8801,  // the PC-8801's (N88-BASIC)
  kFm7,     // the FM-7's and FM-77's (F-BASIC)
};

// The BASIC whose tokens a program is stored in: each has its own keyword
// codes, constants and line chain.
enum class BasicDialect {
  kHuBasic,   // the X1's Hu-BASIC
  kN88Basic,  // the PC-8801's N88-BASIC
};

// What a file's bytes are where its file system marks them as text, which
// can then be written as text (fs/basic/program_text.h).
struct TextForm {
  enum class Kind {
    kNone,       // bytes alone: binaries, boot programs, every FAT file
    kAscii,      // text up to its first 0x1A, lines ended by CR or CR LF
    kTokenized,  // a tokenized BASIC program, of `dialect`
  };

  static constexpr TextForm none() { return {}; }
  static constexpr TextForm ascii() { return {Kind::kAscii, BasicDialect::kHuBasic}; }
  static constexpr TextForm tokenized(BasicDialect basic) { return {Kind::kTokenized, basic}; }

  // Whether the bytes are text at all.
  constexpr bool isText() const { return kind != Kind::kNone; }

  Kind kind = Kind::kNone;
  // The BASIC of a tokenized program; the other kinds leave it unread.
  BasicDialect dialect = BasicDialect::kHuBasic;
};

// A date and time as the entry stores them, decoded but not checked: a
// month of 0 or an hour of 31 stay what they are.
struct StoredTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The days of `month` (1 to 12) of `year` in the Gregorian calendar.
int daysInMonth(int year, int month);

// The values a file system's own field of an entry can take. Each is a
// type of its own, so that a value says what it is where it is written: a
// text never turns into a flag, a count never into an address.
struct IntegerValue {
  int64_t value = 0;  // a count or a number as stored (a start cluster)
};
struct TextValue {
  std::string value;  // ASCII
};
struct FlagValue {
  bool value = false;  // whether the entry has what the field names
};
struct AddressValue {
  uint16_t value = 0;  // an address of the machine's 64 KiB (where a program loads or starts)
};
using FieldValue = std::variant<IntegerValue, TextValue, FlagValue, AddressValue>;

// A field of the entry that only its file system has ("cluster", Hu-BASIC's
// "loadAddress"): a key, the same on every entry of that file system, and
// its value.
struct Field {
  std::string key;
  FieldValue value;
};

struct Entry {
  // The name as the file system forms it from the stored bytes (FAT: the
  // 8.3 name), bytes as stored: Shift_JIS stays Shift_JIS. It names the
  // file created for the entry and the entry in the listing.
  std::string name;
  // Its parts as stored, their padding trimmed.
  std::string stem;
  std::string extension;
  // A name that the file system stores beside it, in UTF-8 (FAT's long
  // names); empty where there is none.
  std::string longName;
  // The name with the letter case that the entry's flags give, where they
  // give one (FAT's lower-case flags); empty otherwise. Bytes as stored.
  std::string casedName;
  EntryKind kind = EntryKind::kFile;
  // The size that the entry records, in the file system's own terms (FAT: a
  // signed 32-bit byte count).
  int64_t size = 0;
  // The bytes a run writes for it, where the file system does not record
  // them as its size; the listing then shows this instead of `size`.
  std::optional<int64_t> length;
  // The attribute (or mode) byte as stored.
  uint8_t attributes = 0;
  // One letter per attribute that is set ("ADR"), and the same as the
  // listing line prints them, with the file system's spacing ("A D R").
  std::string letters;
  std::string listedLetters;
  // The columns the listing gives the name before it pads it.
  int32_t nameColumns = 12;
  // The time the entry stores, where it stores one.
  std::optional<StoredTime> time;
  // Where the file system finds the entry's bytes (a start cluster, or the
  // first record of a boot program); what it identifies a directory by when
  // walking it.
  uint32_t startCluster = 0;
  // A boot program, which the machine loads by itself from records, not
  // through the allocation table.
  bool bootProgram = false;
  // The character set of the name, and of the text of a file marked as text
  // (textForm).
  CharacterSet characterSet = CharacterSet::kShiftJis;
  TextForm textForm = TextForm::none();
  // The file system's own fields, for the JSON objects, in the order they
  // are shown.
  std::vector<Field> fields;
};

}  // namespace d88fs

#endif  // D88FS_ENTRY_H_
