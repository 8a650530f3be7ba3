// BASIC programs and ASCII files as text: each dialect's lines, keywords and
// constants, unknown values, line ends and broken chains; and -a as a user
// runs it.
#include "d88fs/program_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fs/basic/numbers.h"
#include "testing/d88_builder.h"
#include "testing/formatted.h"
#include "testing/hubasic_disk.h"
#include "testing/n88_disk.h"
#include "testing/run_tool.h"
#include "testing/system_differences.h"
#include "testing/temp_dir.h"
#include "tool/messages.h"

namespace d88fs {
namespace {

using d88test::text;

using d88test::Bytes;

constexpr TextForm kHuBasic = TextForm::tokenized(BasicDialect::kHuBasic);
constexpr TextForm kN88Basic = TextForm::tokenized(BasicDialect::kN88Basic);

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// `value` in a float format whose mantissa has `mantissaBytes` bytes, its
// top bit the sign: exponent first and the mantissa from its highest byte
// (Hu-BASIC), or the mantissa from its lowest byte and the exponent last
// (N88-BASIC).
Bytes floatBytes(double value, int mantissaBytes, bool exponentFirst) {
  Bytes mantissa(static_cast<size_t>(mantissaBytes), 0);
  uint8_t exponent = 0;
  if (value != 0) {
    int binaryExponent = 0;
    const double fraction = std::frexp(std::fabs(value), &binaryExponent);
    const int bits = 8 * mantissaBytes;
    uint64_t m = static_cast<uint64_t>(std::llround(std::ldexp(fraction, bits)));
    if (m == uint64_t{1} << bits) {
      m >>= 1;
      ++binaryExponent;
    }
    m &= ~(uint64_t{1} << (bits - 1));
    if (value < 0) m |= uint64_t{1} << (bits - 1);
    for (int i = 0; i < mantissaBytes; ++i) {
      mantissa[static_cast<size_t>(mantissaBytes - 1 - i)] = static_cast<uint8_t>(m >> (8 * i));
    }
    exponent = static_cast<uint8_t>(binaryExponent + 128);
  }
  if (exponentFirst) return Bytes{exponent} + mantissa;
  return Bytes(mantissa.rbegin(), mantissa.rend()) + Bytes{exponent};
}

TEST(NumbersTest, ShortestDecimalThatReadsBack) {
  const struct {
    double value;
    int mantissaBytes;
    int maxDigits;
    std::string expected;
  } cases[] = {
      {1.5, 3, 7, "1.5"},
      {0.1, 3, 7, ".1"},
      {0.1, 4, 7, ".1"},
      {-2.5, 3, 7, "-2.5"},
      {0.01, 3, 7, ".01"},
      {0.001, 3, 7, "1E-03"},
      {1234567, 3, 7, "1234567"},
      {12345678, 4, 7, "1.234568E+07"},
      {1.5e10, 3, 7, "1.5E+10"},
      {1.0 / 3, 3, 7, ".3333333"},
      {100000, 3, 7, "100000"},
      {16777216, 3, 7, "1.677722E+07"},
      {123.456, 3, 7, "123.456"},
      {1.0 / 3, 7, 16, ".3333333333333333"},
      {0.1, 7, 16, ".1"},
      {1e20, 7, 16, "1D+20"},
      {9999999999999998, 7, 16, "9999999999999998"},
      {1e-38, 3, 7, "1E-38"},
  };
  for (const auto& c : cases) {
    const Bytes bytes = floatBytes(c.value, c.mantissaBytes, false);
    const basic::BinaryFloat value = basic::lowFirstFloat(bytes.data(), c.mantissaBytes);
    EXPECT_EQ(basic::decimalText(value, c.maxDigits, c.maxDigits == 7 ? 'E' : 'D'), c.expected)
        << c.value;
    const Bytes first = floatBytes(c.value, c.mantissaBytes, true);
    const basic::BinaryFloat same = basic::exponentFirstFloat(first.data(), c.mantissaBytes);
    EXPECT_EQ(same.mantissa, value.mantissa) << c.value;
    EXPECT_EQ(same.exponent, value.exponent) << c.value;
  }
  EXPECT_EQ(basic::inRadix(0x1F, 16), "1F");
  EXPECT_EQ(basic::inRadix(0, 8), "0");
  EXPECT_EQ(basic::inRadix(5, 2), "101");
}

// A Hu-BASIC program of the lines (number, body) and its end mark.
Bytes huBasic(const std::vector<std::pair<uint16_t, Bytes>>& lines) {
  Bytes program;
  for (const auto& line : lines) {
    const size_t length = line.second.size() + 5;
    program = program + Bytes{static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                              static_cast<uint8_t>(line.first),
                              static_cast<uint8_t>(line.first >> 8)} +
              line.second + Bytes{0x00};
  }
  return program + Bytes{0x00, 0x00};
}

// An N88-BASIC program of the lines (number, body), each linked to the next
// by its address: the offset plus `base` (1 on the disks seen).
Bytes n88(const std::vector<std::pair<uint16_t, Bytes>>& lines, uint16_t base = 1) {
  Bytes program;
  for (const auto& line : lines) {
    const size_t next = program.size() + 4 + line.second.size() + 1 + base;
    program = program + Bytes{static_cast<uint8_t>(next), static_cast<uint8_t>(next >> 8),
                              static_cast<uint8_t>(line.first),
                              static_cast<uint8_t>(line.first >> 8)} +
              line.second + Bytes{0x00};
  }
  return program + Bytes{0x00, 0x00};
}

struct TextCase {
  const char* what;
  TextForm form;
  Bytes bytes;
  std::string expected;
  bool broken = false;
};

void check(const TextCase& c, const std::string& lineEnd = "\n") {
  const ProgramText text = asText(c.form, c.bytes.data(), c.bytes.size(), lineEnd);
  EXPECT_EQ(text.text, c.expected) << c.what;
  EXPECT_EQ(text.broken, c.broken) << c.what;
}

TEST(ProgramTextTest, HuBasic) {
  const TextCase cases[] = {
      // Keywords, digits and a line number after GOTO, values seen on real
      // disks; spaces as typed.
      {"keywords", kHuBasic,
       huBasic({{10, Bytes{0x93, ' ', 'A', 0xF4, 0x02, ' ', 0xE2, ' ', 0x80, ' ', 0x0B, 0x14, 0x00}},
                {20, Bytes{0xFE, 0x8B, '"', 'C', 0x80, 'E', '"', ':', 0x98}},
                {30, Bytes{0x9C, ' ', 0x02, 0x01, 0x01, ':', 0xFF, 0xC8, '(', 0x01, ')'}}}),
       "10 IF A=1 THEN GOTO 20\n20 PLAY\"C\x80" "E\":END\n30 CLEAR 100:USR(0)\n"},
      {"integers and radixes", kHuBasic,
       huBasic({{40, Bytes{'A', 0xF4, 0x12, 0x39, 0x30, ',', 0x12, 0xFF, 0xFF, ',', 0x0F, 0x1F,
                           0x00, ',', 0x0F, 0x00, 0x00, ',', 0x0D, 0x0F, 0x00, ',', 0x0E, 0x05,
                           0x00, ',', 0x11, 0xFF, 0xE5}}}),
       "40 A=12345,-1,&H1F,&H0,&O17,&B101,$E5FF\n"},
      {"floats", kHuBasic,
       huBasic({{50, Bytes{0x15} + floatBytes(1.5, 4, true) + Bytes{','} +
                         Bytes{0x15} + floatBytes(1.5e10, 4, true) + Bytes{','} +
                         Bytes{0x15} + floatBytes(0, 4, true) + Bytes{','} +
                         Bytes{0x18} + floatBytes(1.0 / 3, 7, true) + Bytes{','} +
                         Bytes{0x18} + floatBytes(-1e-5, 7, true)}}),
       "50 1.5,1.5E+10,0,.3333333333333333,-1D-05\n"},
      // Comments, REM and DATA keep their bytes, which would be tokens
      // elsewhere.
      {"raw text", kHuBasic,
       huBasic({{60, Bytes{':', '\'', ' ', 0x80, 0x12}},
                {70, Bytes{0x8F, ':', '\'', 'x'}},
                {80, Bytes{0x97, ' ', 0x80, '"'}},
                {90, Bytes{0x94, ' ', '1', ',', '"', 'A', ':', 0x80, '"', ':', 0x98}}}),
       "60 ' \x80\x12\n70 PRINT'x\n80 REM \x80\"\n90 DATA 1,\"A:\x80\":END\n"},
      // Values the table does not know are written, never dropped; so is a
      // constant cut short by the line's end.
      {"unknown values", kHuBasic,
       huBasic({{100, Bytes{0xA6, 0xFE, 0x80, 0x13, 0xFF, 0xFF, 0x00, 'A'}},
                {110, Bytes{'B', 0x12, 0x01}},
                {120, Bytes{0xFE}}}),
       "100 {A6}{FE 80}{13}{FF FF}{00}A\n110 B{12}0\n120 {FE}\n"},
      {"the end mark", kHuBasic, huBasic({{10, text("A")}}) + text("junk"), "10 A\n"},
      {"an empty program", kHuBasic, Bytes{0x00, 0x00}, ""},
      // A broken chain: what comes before the break is written.
      {"a length below 5", kHuBasic,
       Bytes{0x06, 0x00, 0x0A, 0x00, 'A', 0x00, 0x04, 0x00, 0x14, 0x00}, "10 A\n", true},
      {"a length past the file", kHuBasic,
       Bytes{0x06, 0x00, 0x0A, 0x00, 'A', 0x00, 0x40, 0x00, 0x14, 0x00, 'B', 0x00}, "10 A\n",
       true},
      {"no end mark", kHuBasic, Bytes{0x06, 0x00, 0x0A, 0x00, 'A', 0x00}, "10 A\n",
       true},
  };
  for (const TextCase& c : cases) check(c);
}

TEST(ProgramTextTest, N88Basic) {
  const Bytes hello = {0x91, ' ', '"', 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '"'};
  const TextCase cases[] = {
      {"a program seen on a real disk", kN88Basic,
       n88({{10, hello}}) + text("stale bytes of an older program"),
       "10 PRINT \"hello world!\"\n"},
      // Its stale tail: CLEAR with hexadecimal, and a comment stored as
      // :REM'.
      {"comments and hexadecimal", kN88Basic,
       n88({{1010, Bytes{0x92, ' ', ',', 0x0C, 0xFF, 0xE5}},
            {1020, Bytes{0x3A, 0x8F, 0xE9, ' ', 0x91, ':', 0x80}},
            {1030, Bytes{0x8F, ' ', 0x91}}}),
       "1010 CLEAR ,&HE5FF\n1020 ' \x91:\x80\n1030 REM \x91\n"},
      {"ELSE, line numbers and integers", kN88Basic,
       n88({{10, Bytes{0x8B, ' ', 'A', 0xF1, 0x12, ' ', 0xDD, ' ', 0x0E, 0x14, 0x00, ' ', 0x3A,
                       0x9F, ' ', 0x89, ' ', 0x0E, 0x1E, 0x00}},
            {20, Bytes{'B', 0xF1, 0x11, ',', 0x1A, ',', 0x1B, ',', 0x0F, 0xFF, ',', 0x1C, 0x00,
                       0x80, ',', 0x0B, 0x08, 0x00, ',', 0xFF, 0x86, '(', 0xF4, 0x1C, 0x39, 0x30,
                       ')'}}}),
       "10 IF A=1 THEN 20 ELSE GOTO 30\n20 B=0,9,10,255,-32768,&O10,ABS(-12345)\n"},
      // Line pointers, which a run leaves for line numbers: the line its
      // address is, or the address.
      {"line pointers", kN88Basic,
       n88({{10, Bytes{0x89, ' ', 0x0D, 0x0B, 0x00}}, {20, Bytes{0x8A, ' ', 0x0D, 0x34, 0x12}}}),
       "10 GOTO 20\n20 RUN {PTR 1234}\n"},
      {"floats", kN88Basic,
       n88({{30, Bytes{0x1D} + floatBytes(1.5, 3, false) + Bytes{','} + Bytes{0x1D} +
                     floatBytes(100000, 3, false) + Bytes{','} + Bytes{0x1D} +
                     floatBytes(0, 3, false) + Bytes{','} + Bytes{0x1F} +
                     floatBytes(2, 7, false) + Bytes{','} + Bytes{0x1F} +
                     floatBytes(0.1, 7, false) + Bytes{','} + Bytes{0x1D} +
                     floatBytes(1e-8, 3, false)}}),
       "30 1.5,100000!,0!,2#,.1,1E-08\n"},
      {"DATA and unknown values", kN88Basic,
       n88({{40, Bytes{0x84, ' ', '1', ',', '"', ':', 0x91, '"', ':', 0x81}},
            {50, Bytes{0x80, 0x05, 0xFF, 0x01}}}),
       "40 DATA 1,\":\x91\":END\n50 {80}{05}{FF 01}\n"},
      // Links that are addresses in memory: the first line gives the base.
      {"absolute links", kN88Basic, n88({{10, text("A")}, {20, text("B")}}, 0x8001),
       "10 A\n20 B\n"},
      {"an empty program", kN88Basic, Bytes{0x00, 0x00, 'x'}, ""},
      {"a link back", kN88Basic,
       Bytes{0x07, 0x00, 0x0A, 0x00, 'A', 0x00, 0x01, 0x00, 0x14, 0x00, 'B', 0x00},
       "10 A\n20 B\n", true},
      {"a line that does not end", kN88Basic, Bytes{0x07, 0x00, 0x0A, 0x00, 'A'}, "",
       true},
  };
  for (const TextCase& c : cases) check(c);
}

TEST(ProgramTextTest, AsciiAndLineEnds) {
  check({"CR alone (X1)", TextForm::ascii(), text("10 A\r20 B\r\x1A" "old"), "10 A\n20 B\n"});
  check({"CR LF (PC-8801), no 1A", TextForm::ascii(), text("A\r\nB\r\nC"), "A\nB\nC"});
  check({"LF alone is a byte", TextForm::ascii(), text("A\nB\r"), "A\nB\n"});
  check({"CR LF ends", TextForm::ascii(), text("A\rB\r\n\x1A"), "A\r\nB\r\n"}, "\r\n");
  check({"program lines", kHuBasic, huBasic({{10, text("A")}, {20, text("B")}}),
         "10 A\r\n20 B\r\n"},
        "\r\n");
  check({"bytes", TextForm::none(), text("A\r\x1A"), "A\r\x1A"});
}

// -a as a user runs it: programs and text files of both BASICs' disks as
// text, everything else as stored.
TEST(ProgramTextToolTest, WritesTextFiles) {
  const std::string end = d88test::kWindows ? "\r\n" : "\n";
  d88test::HuBasicDisk x1;
  // A string of half-width katakana (B1 B2) and a graphic character (80).
  x1.addFile(0x02, "GAME", "BAS",
             huBasic({{10, Bytes{0x8F, '"', 0xB1, 0xB2, 0x80, '"'}}, {20, Bytes{0x98}}}));
  x1.addFile(0x04, "NOTE", "ASC", text("10 A\r20 B\r\x1A"), {}, 0);
  x1.addFile(0x01, "CODE", "BIN", text("\r\x1A"));
  // Its chain of lines breaks after line 10.
  x1.addFile(0x02, "HALF", "BAS", Bytes{0x06, 0x00, 0x0A, 0x00, 'A', 0x00, 0x40, 0x00});
  d88test::N88Disk pc88;
  pc88.addFile("HELLO", "", 0x80, n88({{10, Bytes{0x91, ' ', '"', 0xB1, '"'}}}));
  pc88.addFile("TEXT", "", 0x00, text("A\r\nB\r\n\x1A"));
  const d88test::TempDir dir;
  const std::string x1Path = (dir.path() / "x1.d88").u8string();
  const std::string pc88Path = (dir.path() / "pc88.d88").u8string();
  d88test::writeFile(x1Path, d88test::buildImage(x1.image()));
  d88test::writeFile(pc88Path, d88test::buildImage(pc88.image()));
  const auto file = [&](const char* name) {
    const auto bytes = d88test::readFile((dir.path() / "out" / name).u8string());
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
  };

  d88test::ToolRun run =
      d88test::runTool({"d88unpack", "-a", "-d", "out", x1Path}, dir.path().u8string());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, std::string("HALF.BAS: ") + d88unpack::kBrokenChain);
  EXPECT_EQ(run.out.substr(0, 8), "GAME.BAS") << "the listing is the run's";
  EXPECT_EQ(file("GAME.BAS"), "10 PRINT\"\xB1\xB2\x80\"" + end + "20 END" + end);
  EXPECT_EQ(file("NOTE.ASC"), "10 A" + end + "20 B" + end);
  EXPECT_EQ(file("CODE.BIN"), "\r\x1A");
  EXPECT_EQ(file("HALF.BAS"), "10 A" + end);

  // In UTF-8, the katakana are converted and what no host has is %XX. (The
  // bytes on standard output are taken as they are, line ends included.)
  d88test::RunOptions toFile;
  toFile.stdoutPath = (dir.path() / "out" / "piped").u8string();
  run = d88test::runTool({"d88unpack", "-p", "-a", "-u", x1Path, "GAME.BAS"},
                         dir.path().u8string(), toFile);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(file("piped"), "10 PRINT\"\xEF\xBD\xB1\xEF\xBD\xB2%80\"" + end + "20 END" + end);

  run = d88test::runTool({"d88unpack", "-a", "-d", "out", pc88Path}, dir.path().u8string());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(file("HELLO"), "10 PRINT \"\xB1\"" + end);
  EXPECT_EQ(file("TEXT"), "A" + end + "B" + end);
  run = d88test::runTool({"d88unpack", "-p", pc88Path, "TEXT"}, dir.path().u8string(), toFile);
  EXPECT_EQ(file("piped"), "A\r\nB\r\n") << "without -a, the bytes as stored";
}

}  // namespace
}  // namespace d88fs
