#include "tool/pack_name.h"

#include <gtest/gtest.h>

namespace d88unpack {
namespace {

TEST(PackNameTest, CutToWholeCharactersOf16Bytes) {
  struct Case {
    std::string name, cut;
    bool wasCut;
  };
  const std::string kana = "\x83\x65";  // a two-byte character
  const Case cases[] = {
      {"SHORT", "SHORT", false},
      {std::string(16, 'A'), std::string(16, 'A'), false},
      {std::string(17, 'A'), std::string(16, 'A'), true},
      // A lead byte at the 16th byte goes with its character.
      {std::string(15, 'A') + kana, std::string(15, 'A'), true},
      {std::string(14, 'A') + kana + "B", std::string(14, 'A') + kana, true},
      // Half-width katakana are single bytes.
      {std::string(16, '\xB1') + "X", std::string(16, '\xB1'), true},
  };
  for (const Case& c : cases) {
    bool cut = !c.wasCut;
    EXPECT_EQ(cutToNameField(c.name, &cut), c.cut) << c.name;
    EXPECT_EQ(cut, c.wasCut) << c.name;
  }
}

TEST(PackNameTest, Utf8ToShiftJis) {
  Cp932Converter converter;
  if (!converter.open()) GTEST_SKIP() << "no code page 932 converter";
  // テスト, a half-width katakana, ASCII; a character the code page lacks
  // and a byte that begins no UTF-8 character become "?".
  EXPECT_EQ(utf8ToShiftJis(converter, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 \xEF\xBD\xB1" "A"),
            "\x83\x65\x83X\x83g \xB1" "A");
  EXPECT_EQ(utf8ToShiftJis(converter, "\xF0\x9F\x98\x80" "\xFF" "B"), "??B");
}

TEST(PackNameTest, FileStem) {
  EXPECT_EQ(fileStem("dir/game.2d"), "game");
  EXPECT_EQ(fileStem("a.b.hdm"), "a.b");
  EXPECT_EQ(fileStem(".hdm"), ".hdm");
  EXPECT_EQ(fileStem("dir\\name"), "name");
}

}  // namespace
}  // namespace d88unpack
