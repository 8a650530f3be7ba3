// One 32-byte entry of a FAT root directory, and the listing line printed for
// it.
//
// Layout: name (8 bytes, space-padded) at 0, extension (3) at 8, attributes at
// 11, time at 22 (hour in bits 15-11, minute 10-5, seconds / 2 in 4-0), date
// at 24 (years since 1980 in bits 15-9, month 8-5, day 4-0), start cluster at
// 26, size at 28 (signed 32-bit). A first name byte of 0xE5 marks a deleted
// entry, 0x00 the end of the directory.
#ifndef TOOL_DIRECTORY_ENTRY_H_
#define TOOL_DIRECTORY_ENTRY_H_

#include <cstdint>
#include <string>

namespace d88unpack {

constexpr int32_t kDirectoryEntrySize = 32;

// Field offsets within an entry.
constexpr int kEntryNameOffset = 0;
constexpr int kEntryNameSize = 8;
constexpr int kEntryExtensionOffset = 8;
constexpr int kEntryExtensionSize = 3;
constexpr int kEntryAttributesOffset = 11;
constexpr int kEntryTimeOffset = 22;
constexpr int kEntryDateOffset = 24;
constexpr int kEntryStartClusterOffset = 26;
constexpr int kEntrySizeOffset = 28;

constexpr uint8_t kDeletedEntry = 0xE5;
constexpr uint8_t kEndOfDirectory = 0x00;

// Long-name entries (VFAT) carry these four bits and no other.
constexpr uint8_t kAttributeLongName = 0x0F;

constexpr uint8_t kAttributeArchive = 0x20;
constexpr uint8_t kAttributeDirectory = 0x10;
constexpr uint8_t kAttributeVolumeLabel = 0x08;
constexpr uint8_t kAttributeSystem = 0x04;
constexpr uint8_t kAttributeHidden = 0x02;
constexpr uint8_t kAttributeReadOnly = 0x01;

struct DirectoryEntry {
  // The 8.3 name: the name bytes up to the first space, a dot when the
  // extension's first byte is not a space, the extension bytes up to the first
  // space. Bytes are kept as they are (Shift_JIS names stay Shift_JIS); the
  // name ends at a zero byte, as the C string it is printed and opened as.
  std::string name;
  // With -r, the path of the directory that holds the entry, each name
  // followed by a '/' ("SUB/DEEP/"); empty in the root directory.
  std::string directory;
  // With -b, the long name (UTF-8) that intact long-name entries before this
  // one give; empty where there is none.
  std::string longName;
  // With -r, the directory's path as names are shown in UTF-8 (long names
  // where there are, converted names elsewhere), and its width on screen.
  std::string utf8Directory;
  int32_t utf8DirectoryWidth = 0;
  uint8_t attributes = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint16_t startCluster = 0;
  int32_t size = 0;

  // The entry as the listing and the messages name it: its directory's path
  // and its name.
  std::string path() const { return directory + name; }

  // The date and time fields, decoded; nothing checks that they name a real
  // moment (see file_time.h).
  int hour() const { return time >> 11; }
  int minute() const { return (time >> 5) & 0x3F; }
  int second() const { return (time & 0x1F) * 2; }
  int year() const { return (date >> 9) + 1980; }
  int month() const { return (date >> 5) & 0x0F; }
  int day() const { return date & 0x1F; }
};

// Decodes the 32 bytes at `entry`.
DirectoryEntry decodeDirectoryEntry(const uint8_t* entry);

// The listing line of `entry` up to, not including, its line end: the name
// left-aligned in 12 columns, the size right-aligned in 8, the date as
// YYYY/MM/DD, the time as HH:MM:SS, each followed by a space, then the letters
// of the attribute bits set ("A ", "D ", "V ", "S ", "H ", "R") and three
// spaces. Wider values push the rest of the line to the right. The name is
// `shownName`, `width` columns wide on screen (its byte count for the stored
// bytes), padded with spaces by that width.
std::string listingLine(const DirectoryEntry& entry, const std::string& shownName,
                        int32_t width);

// Whether `name` names a file in the current directory: not empty, not "."
// or "..", and holding no path separator.
bool isSafeOutputName(const std::string& name);

}  // namespace d88unpack

#endif  // TOOL_DIRECTORY_ENTRY_H_
