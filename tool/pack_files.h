// d88pack writing host files onto a disk of a container (no -o): the
// image held in memory, each file written by its file system's writer, the
// whole container written again and put at its name.
#ifndef TOOL_PACK_FILES_H_
#define TOOL_PACK_FILES_H_

#include <cstdio>

#include "tool/pack_options.h"

namespace d88unpack {

// Writes `options`' files (inputs[1] on) onto image `options.image` of the
// container inputs[0]. Messages go to `messages`, -v lines to `listing`.
// Returns the exit status: 0 written (files kept under -n included); 1
// nothing written, the container left as it was: a plain image, no such
// image, a write-protected image or one d88unpack -t finds damaged without
// --force, no file system that is
// written here (or not the one -f names), a host file that cannot be read,
// a name that does not fit, no room, a write failure.
int runPackFiles(const PackOptions& options, std::FILE* listing, std::FILE* messages);

}  // namespace d88unpack

#endif  // TOOL_PACK_FILES_H_
