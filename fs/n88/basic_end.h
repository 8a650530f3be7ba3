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

namespace d88fs {
namespace n88 {

// The offset just past the 0x00 that ends the line whose tokens begin at
// `from` in `bytes` (`size` of them): constants are passed over by their
// lengths (0x0B, 0x0C, 0x0D, 0x0E and 0x1C two bytes, 0x0F one, 0x1D four,
// 0x1F eight, the byte after an 0xFF prefix), strings up to their closing
// quote, REM (0x8F) up to the line's end and DATA (0x84) up to a colon
// outside quotes. Nothing when the bytes end first.
std::optional<size_t> lineEnd(const uint8_t* bytes, size_t size, size_t from);

// The length of the program in `bytes` (`size` of them): up to and
// including its link of 00 00. Nothing when its links are broken: a line
// that does not end, or a link whose offset does not lie past the end of
// its line and within the bytes.
std::optional<size_t> programLength(const uint8_t* bytes, size_t size);

}  // namespace n88
}  // namespace d88fs

#endif  // FS_N88_BASIC_END_H_
