// The program's code page 932 table converts as the C library's converter
// does: every single byte, every pair, and whole names.
#include "tool/cp932_table.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

namespace d88unpack {
namespace {

// What the C library's converter makes of `bytes`; false where it fails.
bool libraryUtf8(iconv_t converter, const std::string& bytes, std::string* utf8) {
  // Puts the converter back into its initial state, since one descriptor serves every input and a
  // failed conversion may have left it midway.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  // Four bytes of room per input byte, with four to spare, so that a failure means unconvertible
  // input and not a full buffer.
  std::string out(4 * bytes.size() + 4, '\0');
  char* next = &out[0];
  size_t outLeft = out.size();
  if (iconv(converter, &in, &inLeft, &next, &outLeft) == static_cast<size_t>(-1) ||
      inLeft != 0) {
    return false;
  }
  *utf8 = out.substr(0, out.size() - outLeft);
  return true;
}

TEST(Cp932TableTest, ConvertsAsTheCLibraryDoes) {
  const iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    // With no converter to compare against, the table must be reported as missing too.
    EXPECT_FALSE(cp932TableKnown());
    GTEST_SKIP() << "the C library has no CP932 converter";
  }
  ASSERT_TRUE(cp932TableKnown());
  // The last two must fail: a lead byte that ends the input, and a second byte below 0x40.
  std::vector<std::string> inputs = {"", "ABC", "\x83\x65\x83\x58\x83\x67.TXT",
                                     "\xB1\xB2", "A\x81", "\x81\x39"};
  for (int first = 0; first < 256; ++first) {
    inputs.push_back(std::string(1, static_cast<char>(first)));
    for (int second = 0; second < 256; ++second) {
      // The braces keep both bytes, also where one is zero.
      inputs.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
  }
  int mismatches = 0;
  for (const std::string& input : inputs) {
    std::string expected;
    // The earlier content shows that a success appends after it and a failure leaves it alone.
    std::string converted = "kept";
    const bool converts = libraryUtf8(converter, input, &expected);
    const bool ours = cp932ToUtf8(input.data(), input.size(), &converted);
    if (converts != ours || (ours && converted != "kept" + expected) ||
        (!ours && converted != "kept")) {
      // Every mismatch is counted but only the first ten are printed, as a wrong table could fail
      // on thousands of pairs.
      if (++mismatches <= 10) {
        ADD_FAILURE() << "bytes " << testing::PrintToString(input) << ": library "
                      << (converts ? expected : "fails") << ", table "
                      << (ours ? converted.substr(4) : "fails");
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  iconv_close(converter);
}

}  // namespace
}  // namespace d88unpack
