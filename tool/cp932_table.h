// Code page 932 (the Shift_JIS of the disks) to UTF-8 by a table that the
// build makes from the C library's converter (make_cp932_table.cc), so that
// the program converts names as that converter does without loading it.
#ifndef TOOL_CP932_TABLE_H_
#define TOOL_CP932_TABLE_H_

#include <cstddef>
#include <string>

namespace d88unpack {

// Whether the build found a converter to make the table from.
bool cp932TableKnown();

// Appends to *utf8 the UTF-8 form of the `size` bytes at `bytes`, character
// by character (a lead byte 0x81 to 0x9F or 0xE0 to 0xFC and the byte after
// it are one). False, appending nothing, when a byte or pair forms no
// character of the table, or a lead byte ends the bytes.
bool cp932ToUtf8(const char* bytes, size_t size, std::string* utf8);

}  // namespace d88unpack

#endif  // TOOL_CP932_TABLE_H_
