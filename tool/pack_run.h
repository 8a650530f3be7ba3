// One run of d88pack over its parsed command line: the inputs planned, the
// output written under a temporary name and put in place, the -v or -j
// lines.
#ifndef TOOL_PACK_RUN_H_
#define TOOL_PACK_RUN_H_

#include <cstdio>
#include <string>
#include <vector>

#include "tool/encoding.h"
#include "tool/pack_options.h"
#include "tool/pack_plan.h"

namespace d88unpack {

// Writes the container `options` describe. Lines go to `listing`, messages
// to `messages`. Returns the exit status: 0 written; 1 nothing written (a
// bad input, -n with something at OUTPUT, an output directory that does
// not exist, a write failure); a file at OUTPUT is then left as it was.
int runPack(const PackOptions& options, std::FILE* listing, std::FILE* messages);

// Writes `images` (made from `options`' inputs) as the container at
// `output`, under a temporary name in its directory put at the name when
// whole; with `keepExisting` nothing replaces a file there. False, after
// reporting on `messages` as `shown` shows messages, when the directory does
// not exist, something is at the name under `keepExisting`, an input cannot
// be read again as planned, or writing fails; nothing is then left but what
// was at the name before.
bool writeContainer(const std::string& output, bool keepExisting, const PackOptions& options,
                    const std::vector<PlannedImage>& images, const Encoding& shown,
                    std::FILE* messages);

}  // namespace d88unpack

#endif  // TOOL_PACK_RUN_H_
