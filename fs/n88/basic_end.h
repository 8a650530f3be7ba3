// Where a tokenized N88-BASIC program ends within the records that hold it.
//
// A program is a chain of lines: a link (2 bytes, little-endian: the
// address of the next line), the line number (2), the tokens, and 0x00;
// it ends at a link of 00 00. The rest of its last record is whatever was
// there before. A link is an address in memory: its offset in the file is
// the link minus a base, which the first line gives (its link minus the
// offset where the second line starts; 1 on the disks seen, but a file may
// carry absolute addresses).
#ifndef FS_N88_BASIC_END_H_
#define FS_N88_BASIC_END_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace d88fs {
namespace n88 {

// The codes of a tokenized line that decide where its parts end: a string
// runs from a quote to the next, DATA up to a colon outside quotes, REM to
// the line's end; the prefix takes the next byte as its token.
constexpr uint8_t kQuote = 0x22;
constexpr uint8_t kColon = 0x3A;
constexpr uint8_t kData = 0x84;
constexpr uint8_t kRem = 0x8F;
constexpr uint8_t kPrefix = 0xFF;

// The bytes that follow the code `code` in a line: a constant's value (0x0B,
// 0x0C, 0x0D, 0x0E and 0x1C two bytes, 0x0F one, 0x1D four, 0x1F eight) or,
// after the prefix 0xFF, the token's byte; 0 for every other code.
size_t codeOperandLength(uint8_t code);

// The offset just past the 0x00 that ends the line whose tokens begin at
// `from` in `bytes` (`size` of them): constants and prefixed tokens are
// passed over by their lengths (codeOperandLength), strings up to their closing
// quote, REM (0x8F) up to the line's end and DATA (0x84) up to a colon
// outside quotes. Nothing when the bytes end first.
std::optional<size_t> lineEnd(const uint8_t* bytes, size_t size, size_t from);

// The chain of lines of a program, as far as its links hold.
struct ProgramLines {
  struct Line {
    size_t start;  // the offset of its link
    size_t end;    // just past the 0x00 that ends it
  };
  std::vector<Line> lines;
  // The address that offset 0 stands for: a link minus `base` is the offset
  // of the line it links to.
  int64_t base = 0;
  // The program's length, up to and including its link of 00 00. Nothing
  // when its links are broken: a line that does not end, or a link whose
  // offset does not lie past the end of its line and within the bytes;
  // `lines` then holds those before the break.
  std::optional<size_t> length;
};

// The lines of the program in `bytes` (`size` of them).
ProgramLines programLines(const uint8_t* bytes, size_t size);

// programLines(bytes, size).length.
std::optional<size_t> programLength(const uint8_t* bytes, size_t size);

}  // namespace n88
}  // namespace d88fs

#endif  // FS_N88_BASIC_END_H_
