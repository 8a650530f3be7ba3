#include "fs/basic/keywords.h"

#include <array>
#include <cstddef>

namespace d88fs {
namespace basic {

namespace {

struct Keyword {
  uint16_t code;
  const char* text;
};

constexpr Keyword kHuBasic[] =
#include "fs/basic/hubasic_keywords.inc"
    ;
constexpr Keyword kN88Basic[] =
#include "fs/basic/n88_keywords.inc"
    ;

// Every code a dialect can give, looked up at once: bytes 0x00-0xFF, then
// those after 0xFE, then those after 0xFF.
using Table = std::array<const char*, 3 * 256>;

size_t slotOf(uint16_t code) {
  const unsigned prefix = code >> 8;
  return (prefix == 0xFE ? 256 : prefix == 0xFF ? 512 : 0) + (code & 0xFF);
}

template <size_t N>
Table tableOf(const Keyword (&keywords)[N]) {
  Table table{};
  for (const Keyword& keyword : keywords) table[slotOf(keyword.code)] = keyword.text;
  return table;
}

}  // namespace

const char* keyword(Dialect dialect, uint16_t code) {
  const unsigned prefix = code >> 8;
  if (prefix != 0 && prefix != 0xFE && prefix != 0xFF) return nullptr;
  static const Table huBasic = tableOf(kHuBasic);
  static const Table n88Basic = tableOf(kN88Basic);
  return (dialect == Dialect::kHuBasic ? huBasic : n88Basic)[slotOf(code)];
}

}  // namespace basic
}  // namespace d88fs
