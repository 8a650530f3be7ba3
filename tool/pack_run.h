// One run of d88pack over its parsed command line: the inputs planned, the
// output written under a temporary name and put in place, the -v or -j
// lines.
#ifndef TOOL_PACK_RUN_H_
#define TOOL_PACK_RUN_H_

#include <cstdio>

#include "tool/pack_options.h"

namespace d88unpack {

// Writes the container `options` describe. Lines go to `listing`, messages
// to `messages`. Returns the exit status: 0 written; 1 nothing written (a
// bad input, -n with something at OUTPUT, an output directory that does
// not exist, a write failure); a file at OUTPUT is then left as it was.
int runPack(const PackOptions& options, std::FILE* listing, std::FILE* messages);

}  // namespace d88unpack

#endif  // TOOL_PACK_RUN_H_
