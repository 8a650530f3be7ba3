// Entry selection by NAME patterns.
#include "tool/name_pattern.h"

#include <gtest/gtest.h>

namespace d88unpack {
namespace {

TEST(NamePatternTest, MatchesAsListed) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"COMMON.TXT", "COMMON.TXT", true},
      {"common.txt", "COMMON.TXT", true},  // ASCII letters in any case
      {"*.TXT", "README.TXT", true},
      {"*.TXT", "PATTERN.BIN", false},
      {"*", "", true},
      {"*", "ANY.X", true},
      {"?", "", false},
      {"R?ADME.*", "README.TXT", true},
      {"*A*B*", "XAYBZ", true},
      {"*A*B", "XAYBZ", false},
      {"**.TXT", ".TXT", true},
      {"README", "README.TXT", false},  // the whole name
      {"README.TXT", "README", false},
      // "テスト.TXT": a double-byte character is one character for '?'.
      {"\x83\x65\x83\x58\x83\x67.TXT", "\x83\x65\x83\x58\x83\x67.TXT", true},
      {"???.TXT", "\x83\x65\x83\x58\x83\x67.TXT", true},
      {"??????.TXT", "\x83\x65\x83\x58\x83\x67.TXT", false},
      // The second byte of ソ (83 5C) is no backslash, and of 83 61 no 'a':
      // it is never folded, so 83 41 does not match 83 61.
      {"\x83\x41", "\x83\x61", false},
      {"?\x5C", "\x83\x5C", false},
      {"*", "\x83", true},  // a lead byte at the end is a character
      {"?", "\x83", true},
      // Paths: '*' and '?' never match the separator.
      {"SUB/*", "SUB/A.TXT", true},
      {"*", "SUB/A.TXT", false},
      {"*/*.TXT", "SUB/A.TXT", true},
      {"*/*.TXT", "SUB/DEEP/A.TXT", false},
      {"SUB?A.TXT", "SUB/A.TXT", false},
      {"*/*/*", "SUB/DEEP/A.TXT", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchesNamePattern(c.pattern, c.name, false), c.matches)
        << c.pattern << " against " << c.name;
  }
}

TEST(NamePatternTest, Utf8CharactersAreOneEach) {
  // "テスト.TXT" in UTF-8: three characters of three bytes.
  const std::string name = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.TXT";
  EXPECT_TRUE(matchesNamePattern("???.txt", name, true));
  EXPECT_FALSE(matchesNamePattern("????.TXT", name, true));
  EXPECT_TRUE(matchesNamePattern("\xE3\x83\x86*", name, true));
  EXPECT_FALSE(matchesNamePattern("???.txt", name, false));
}

}  // namespace
}  // namespace d88unpack
