// A tokenized Hu-BASIC program (the X1's) as its listing.
#ifndef FS_BASIC_HUBASIC_PROGRAM_H_
#define FS_BASIC_HUBASIC_PROGRAM_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "d88fs/program_text.h"

namespace d88fs {
namespace basic {

// The listing of the program in `size` bytes at `bytes`, as asText()
// describes it for a program tokenized in BasicDialect::kHuBasic.
ProgramText huBasicProgram(const uint8_t* bytes, size_t size, const std::string& lineEnd);

// The text of one line's body (`size` bytes, without the 0x00 that ends
// it), appended to *text.
void appendHuBasicBody(const uint8_t* body, size_t size, std::string* text);

}  // namespace basic
}  // namespace d88fs

#endif  // FS_BASIC_HUBASIC_PROGRAM_H_
