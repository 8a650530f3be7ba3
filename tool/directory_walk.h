// The walk over a loaded volume's root directory that every mode shares.
#ifndef TOOL_DIRECTORY_WALK_H_
#define TOOL_DIRECTORY_WALK_H_

#include <string>
#include <vector>

#include "tool/encoding.h"
#include "tool/entry_output.h"
#include "tool/loaded_volume.h"

namespace d88unpack {

// Hands `output` every entry in use of the root directory of `volume`, in
// directory order: deleted entries (first byte 0xE5) are skipped, and an
// entry whose first byte is 0x00 ends the directory. With `names`, only the
// entries whose 8.3 name, as `listed` shows it, matches one of the patterns
// (name_pattern.h) are handed on, and matched[k] is set for each pattern k
// that matched; `matched` holds one flag per pattern.
//
// Returns false as soon as the output does, after a failure that ends the
// run; true otherwise.
bool walkRootDirectory(const LoadedVolume& volume, const std::vector<std::string>& names,
                       const Encoding& listed, std::vector<bool>* matched,
                       EntryOutput& output);

}  // namespace d88unpack

#endif  // TOOL_DIRECTORY_WALK_H_
