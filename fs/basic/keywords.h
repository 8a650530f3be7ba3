// The keywords of the tokenized BASICs, as their token tables
// (fs/basic/*.tsv) give them.
#ifndef FS_BASIC_KEYWORDS_H_
#define FS_BASIC_KEYWORDS_H_

#include <cstdint>

namespace d88fs {
namespace basic {

enum class Dialect {
  kHuBasic,   // the X1's Hu-BASIC: prefixes 0xFE (statements) and 0xFF (functions)
  kN88Basic,  // the PC-8801's N88-BASIC: the prefix 0xFF alone
};

// The keyword of token `code` in `dialect`: a byte of 0x80 and up, or a
// prefix and the byte after it (0xFF81). Null for a code the table does not
// know. The text is static.
const char* keyword(Dialect dialect, uint16_t code);

}  // namespace basic
}  // namespace d88fs

#endif  // FS_BASIC_KEYWORDS_H_
