// Where a tokenized N88-BASIC program ends.
#include "fs/n88/basic_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace d88fs {
namespace n88 {
namespace {

using Bytes = std::vector<uint8_t>;

// A line at `offset`: its link (the next line's offset + `base`), number
// 10, `tokens` and 0x00.
Bytes line(size_t offset, const Bytes& tokens, int base = 1, int link = -1) {
  const size_t next = offset + 4 + tokens.size() + 1;
  const int value = link >= 0 ? link : static_cast<int>(next) + base;
  Bytes bytes(4 + tokens.size() + 1, 0);
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
  bytes[2] = 10;
  std::copy(tokens.begin(), tokens.end(), bytes.begin() + 4);
  return bytes;
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

TEST(BasicEndTest, ProgramsEndAtTheirLastLink) {
  // PRINT "hi": 91 22 'h' 'i' 22.
  const Bytes print = {0x91, 0x22, 'h', 'i', 0x22};
  const Bytes first = line(0, print);
  const Bytes second = line(first.size(), {0x8F, 'x', 0x0C, 'y'});  // REM runs to the end
  const Bytes end = {0, 0};
  const Bytes stale(40, 0x55);
  // Constants whose bytes hold 00 are passed over: 1C 00 00 is the integer 0.
  const Bytes constant = line(0, {0x1C, 0x00, 0x00, 0x0C, 0x00, 0x10, 0x1F, 0, 0, 0, 0, 0, 0, 0, 0});
  // In a string, 0C is a character, not a constant.
  const Bytes quoted = line(0, {0x22, 0x0C, 0x22});
  const Bytes data = line(0, {0x84, 0x22, ':', 0x0C, 0x22, ':', 0x0C, 0x00, 0x00});
  const struct {
    const char* what;
    Bytes bytes;
    std::optional<size_t> length;
  } cases[] = {
      {"two lines, base 1", join({first, second, end, stale}), first.size() + second.size() + 2},
      {"an empty program", join({end, stale}), 2},
      {"absolute addresses", join({line(0, print, 0x8001), line(first.size(), print, 0x8001), end}),
       2 * first.size() + 2},
      {"constants holding 00", join({constant, end, stale}), constant.size() + 2},
      {"a string holding a constant's code", join({quoted, end}), quoted.size() + 2},
      {"DATA up to a colon outside quotes", join({data, end}), data.size() + 2},
      {"a link back", join({first, line(first.size(), print, 1, 1), end}), std::nullopt},
      {"a link past the records", join({first, line(first.size(), print, 1, 0x7000)}),
       std::nullopt},
      {"no end link", join({first, line(first.size(), print)}), std::nullopt},
      {"a line that does not end", Bytes({7, 0, 10, 0, 0x91, 0x22}), std::nullopt},
      {"fewer than two bytes", Bytes({0}), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(programLength(c.bytes.data(), c.bytes.size()), c.length) << c.what;
  }
}

TEST(BasicEndTest, LineEnds) {
  // DATA "a:b",c: 0C 00 00 - the colon after the string ends DATA; then 0C
  // is a hex constant holding two zeros.
  const Bytes data = {0x84, 0x22, 'a', ':', 'b', 0x22, ',', 'c', ':', 0x0C, 0x00, 0x00, 0x00};
  EXPECT_EQ(lineEnd(data.data(), data.size(), 0), data.size());
  const Bytes prefixed = {0xFF, 0x00, 0x00};  // FF 00 is a function's code
  EXPECT_EQ(lineEnd(prefixed.data(), prefixed.size(), 0), 3u);
}

}  // namespace
}  // namespace n88
}  // namespace d88fs
