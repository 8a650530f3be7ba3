// A tokenized N88-BASIC program (the PC-8801's) as its listing.
#ifndef FS_BASIC_N88_PROGRAM_H_
#define FS_BASIC_N88_PROGRAM_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "d88fs/program_text.h"

namespace d88fs {
namespace basic {

// The listing of the program in `size` bytes at `bytes`, as asText()
// describes it for a program tokenized in BasicDialect::kN88Basic.
ProgramText n88Program(const uint8_t* bytes, size_t size, const std::string& lineEnd);

// The text of one line's body (`size` bytes, without the 0x00 that ends
// it), appended to *text. A line pointer (0x0D, the address of a line in
// memory, which a run leaves in place of a line number) is listed as the
// number of the line that `lineAt` maps its address to, "{PTR XXXX}" where
// it maps none.
void appendN88Body(const uint8_t* body, size_t size, const std::map<int64_t, uint16_t>& lineAt,
                   std::string* text);

}  // namespace basic
}  // namespace d88fs

#endif  // FS_BASIC_N88_PROGRAM_H_
