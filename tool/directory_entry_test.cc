/*
 * Checks what becomes of a raw FAT directory entry on its way to the user. Entries are built as
 * bytes, decoded by the FAT code, and then compared as names, as fields or as whole listing lines.
 * The last test checks separately which names may be used for output files.
 */
#include "tool/directory_entry.h"

#include <gtest/gtest.h>

#include "fs/fat/fat_entry.h"
#include "testing/fat_volume.h"

namespace d88unpack {
namespace {

using d88fs::fat::decodeDirectoryEntry;
using d88test::directoryEntry;

// Decoding passes on names such as "", ".." and "a/b" as stored; refusing them is left to
// isSafeOutputName. A zero byte in the name part drops the extension as well, while one at the
// start of the extension still leaves the dot.
TEST(DirectoryEntryTest, ShortNames) {
  const struct {
    std::string name, extension, expected;
  } cases[] = {
      {"AB CD", "TXT", "AB.TXT"},  // a space ends the name part
      {"README", "", "README"},    // no extension, no dot
      {"FILENAME", "EXT", "FILENAME.EXT"},
      {"A", "B C", "A.B"},
      {"", "TXT", ".TXT"},
      {"", "", ""},
      {"..", "", ".."},
      {"a/b", "", "a/b"},
      {"\x83\x74\x83\x40", "TXT", "\x83\x74\x83\x40.TXT"},  // Shift_JIS bytes
      {std::string("AB\0CD", 5), "TXT", "AB"},  // the name ends at a zero byte
      {"AB", std::string("\0XY", 3), "AB."},
  };
  for (const auto& c : cases) {
    const DirectoryEntry entry = decodeDirectoryEntry(
        directoryEntry(c.name, c.extension, 0, 0, 0).data());
    EXPECT_EQ(entry.name, c.expected) << "name " << c.name;
  }
}

// The values lie at the edges of their fields: 2107 is 1980 + 127, the most that seven bits of
// year hold, and the size is negative to show that it is read as signed.
TEST(DirectoryEntryTest, DecodesFields) {
  const d88test::Bytes bytes =
      directoryEntry("X", "", 0x21, 0x1234, -5, d88test::fatDate(2107, 12, 31),
                     d88test::fatTime(23, 59, 58));
  const DirectoryEntry entry = decodeDirectoryEntry(bytes.data());
  EXPECT_EQ(entry.attributes, 0x21);
  EXPECT_EQ(entry.startCluster, 0x1234);
  EXPECT_EQ(entry.size, -5);
  // Stops the test here if there is no time, before the lines below dereference it.
  ASSERT_TRUE(entry.time.has_value());
  EXPECT_EQ(entry.time->year, 2107);
  EXPECT_EQ(entry.time->month, 12);
  EXPECT_EQ(entry.time->day, 31);
  EXPECT_EQ(entry.time->hour, 23);
  EXPECT_EQ(entry.time->minute, 59);
  EXPECT_EQ(entry.time->second, 58);
}

// Dates are printed as stored, without a check: zero bits give month 00 and day 00, and all bits
// set give 2107/15/31 31:63:62, the seconds being 31 * 2. The name takes 12 columns and the size
// 8, so the 11 characters of INT32_MIN push the rest three columns to the right.
TEST(DirectoryEntryTest, ListingLines) {
  const struct {
    std::string name, extension;
    uint8_t attributes;
    int32_t size;
    uint16_t date, time;
    std::string expected;
  } cases[] = {
      {"HELLO", "TXT", 0x20, 1234, d88test::fatDate(1989, 4, 7),
       d88test::fatTime(9, 5, 30),
       "HELLO.TXT        1234 1989/04/07 09:05:30 A    "},
      {"FILENAME", "EXT", 0x00, 0, 0, 0,
       "FILENAME.EXT        0 1980/00/00 00:00:00    "},
      {"NEG", "", 0x01, -1, 0, 0, "NEG                -1 1980/00/00 00:00:00 R   "},
      {"WIDE", "", 0x00, 123456789, 0, 0,
       "WIDE         123456789 1980/00/00 00:00:00    "},
      {"MIN", "", 0x00, INT32_MIN, 0, 0,
       "MIN          -2147483648 1980/00/00 00:00:00    "},
      {"LABEL", "", 0x0F, 0, 0, 0,
       "LABEL               0 1980/00/00 00:00:00 V S H R   "},
      {"ALL", "", 0xFF, 0, 0xFFFF, 0xFFFF,
       "ALL                 0 2107/15/31 31:63:62 A D V S H R   "},
      {"DIR", "", 0x10, 0, 0, 0, "DIR                 0 1980/00/00 00:00:00 D    "},
      {"SYS", "", 0x06, 0, 0, 0, "SYS                 0 1980/00/00 00:00:00 S H    "},
      // Padded by byte count: four Shift_JIS bytes take four columns.
      {"\x83\x74\x83\x40", "", 0x20, 7, 0, 0,
       "\x83\x74\x83\x40                7 1980/00/00 00:00:00 A    "},
  };
  for (const auto& c : cases) {
    const DirectoryEntry entry = decodeDirectoryEntry(
        directoryEntry(c.name, c.extension, c.attributes, 0, c.size, c.date,
                       c.time)
            .data());
    EXPECT_EQ(listingLine(entry, entry.name, static_cast<int32_t>(entry.name.size())),
              c.expected);
  }
}

// Only the whole names "." and ".." are refused, so "..." and "A..B" pass.
TEST(DirectoryEntryTest, SafeOutputNames) {
  for (const char* name : {"A", "A.TXT", ".TXT", "...", "A..B", "a\\b"}) {
    EXPECT_TRUE(isSafeOutputName(name)) << name;
  }
  for (const char* name : {"", ".", "..", "/", "A/B", "../X", "/ETC"}) {
    EXPECT_FALSE(isSafeOutputName(name)) << name;
  }
}

}  // namespace
}  // namespace d88unpack
