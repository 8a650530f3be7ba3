// Listing the root directory of a loaded volume and extracting its files.
#ifndef TOOL_EXTRACT_H_
#define TOOL_EXTRACT_H_

#include <cstdio>

#include "tool/platform.h"
#include "tool/volume.h"

namespace d88unpack {

// Walks the root directory of the loaded volume: prints a listing line for
// every entry in use to `listing` and writes every plain file into the current
// working directory under its 8.3 name, following its cluster chain. Whatever
// is at an output name and is not a directory is replaced by a new file,
// never written through (OutputFile::create). Damaged entries (an unsafe
// name, an output name that is the container `container` itself, a broken
// chain) are reported on `messages` and the walk goes on.
//
// Returns false after a file could not be created, written or closed; the
// write-failure message has then been printed on `messages` and the walk has
// stopped. Returns true otherwise.
bool listAndExtract(const VolumeBuffers& volume, const FileIdentity& container,
                    std::FILE* listing, std::FILE* messages);

}  // namespace d88unpack

#endif  // TOOL_EXTRACT_H_
