// Selecting entries by name, with the patterns given on the command line.
#ifndef TOOL_NAME_PATTERN_H_
#define TOOL_NAME_PATTERN_H_

#include <string>

namespace d88unpack {

// Whether `name` matches `pattern`, in which '*' matches any run of
// characters (none included) and '?' exactly one, neither of them a '/' (the
// separator of the paths that -r lists). Both are read as
// Shift_JIS (a lead byte, 0x81 to 0x9F or 0xE0 to 0xFC, and the byte after it
// are one character), or as UTF-8 with `utf8`. ASCII letters match without
// regard to case; no other byte is folded, so the second byte of a
// double-byte character never is.
bool matchesNamePattern(const std::string& pattern, const std::string& name, bool utf8);

}  // namespace d88unpack

#endif  // TOOL_NAME_PATTERN_H_
