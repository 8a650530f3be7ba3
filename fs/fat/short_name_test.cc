#include "fs/fat/short_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace d88fs {
namespace fat {
namespace {

TEST(ShortName, FitsOnlyAnEightThreeNameOfBytesFatHolds) {
  const struct {
    std::string host;
    const char* fitted;  // null: does not fit
  } cases[] = {
      {"readme.txt", "README.TXT"},
      {"Makefile", "MAKEFILE"},
      {"a-b_c~1.{x}", "A-B_C~1.{X}"},
      // Shift_JIS: the second byte of a character is kept, never upper-cased,
      // even where it is a backslash or a lower-case letter.
      {"\x83\x5C\x83\x74.txt", "\x83\x5C\x83\x74.TXT"},
      {"toolongname.txt", nullptr},
      {"name.text", nullptr},
      {"a.b.c", nullptr},
      {".profile", nullptr},
      {"trailing.", nullptr},
      {"has space.txt", nullptr},
      {"plus+.txt", nullptr},
      {"con.txt", nullptr},
      {"LPT1", nullptr},
      {"", nullptr},
      {"cut\x83", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    std::string name = "unchanged";
    EXPECT_EQ(fitShortName(c.host, &name), c.fitted != nullptr);
    if (c.fitted != nullptr) {
      EXPECT_EQ(name, c.fitted);
    }
  }
}

TEST(ShortName, ShortensToTheFirstFreeTildeNumber) {
  std::set<std::string> taken;
  const auto isTaken = [&](const std::string& name) { return taken.count(name) != 0; };
  std::string name;
  ASSERT_TRUE(shortenName("LongFileName.data", isTaken, &name));
  EXPECT_EQ(name, "LONGFI~1.DAT");
  taken.insert(name);
  ASSERT_TRUE(shortenName("longfilename.dat", isTaken, &name));
  EXPECT_EQ(name, "LONGFI~2.DAT");
  ASSERT_TRUE(shortenName("my file+1.tar.gz", isTaken, &name));
  EXPECT_EQ(name, "MYFILE~1.GZ");
  ASSERT_TRUE(shortenName("+++", isTaken, &name));
  EXPECT_EQ(name, "_~1");
  // Never half a double-byte character.
  ASSERT_TRUE(shortenName("a\x83\x41\x83\x42\x83\x43.txt", isTaken, &name));
  EXPECT_EQ(name, "A\x83\x41\x83\x42~1.TXT");
  for (char n = '1'; n <= '9'; ++n) taken.insert(std::string("X~") + n);
  EXPECT_FALSE(shortenName("x", isTaken, &name));
}

TEST(ShortName, StoresNameAndExtensionSpacePadded) {
  const StoredName stored = storedName("AB.C");
  EXPECT_EQ(std::string(stored.begin(), stored.end()), "AB      C  ");
  // 0xE5 first marks a deleted entry: stored as 0x05.
  EXPECT_EQ(storedName("\xE5\x41")[0], 0x05);
}

}  // namespace
}  // namespace fat
}  // namespace d88fs
