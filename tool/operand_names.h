// The names that the containers of a run of many (-m, or the disks of an
// archive) are extracted under, and how their statuses add up.
#ifndef TOOL_OPERAND_NAMES_H_
#define TOOL_OPERAND_NAMES_H_

#include <set>
#include <string>

namespace d88unpack {

// The file name of `path` without its directory (after the last '/' or
// '\\') and its extension; "_" for a name that is empty, "." or "..".
std::string containerStem(const std::string& path);

// `name`, or `name~2`, `name~3`, ... where that is taken; the one chosen is
// taken from then on.
std::string uniqueName(const std::string& name, std::set<std::string>* taken);

// The worse of two statuses: a failure (1) over something missing (2) over
// success (0).
int worse(int a, int b);

}  // namespace d88unpack

#endif  // TOOL_OPERAND_NAMES_H_
