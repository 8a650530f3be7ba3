// A host text in a machine's form, for -a with --ascii.
#ifndef TOOL_HOST_TEXT_H_
#define TOOL_HOST_TEXT_H_

#include <cstdint>
#include <vector>

namespace d88unpack {

// `text` with each line end (LF, or CR LF) made `lineEnd`, ending in 0x1A
// (one added unless it ends so already); other bytes as they are.
std::vector<uint8_t> machineText(const std::vector<uint8_t>& text, const char* lineEnd);

}  // namespace d88unpack

#endif  // TOOL_HOST_TEXT_H_
