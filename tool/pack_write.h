// d88pack's second pass: the planned images (pack_plan.h) streamed to a
// D88 writer, each input opened again in turn (or read from the reader the
// plan kept) and read a record at a time.
#ifndef TOOL_PACK_WRITE_H_
#define TOOL_PACK_WRITE_H_

#include <cstdio>
#include <vector>

#include "d88/d88_writer.h"
#include "tool/encoding.h"
#include "tool/pack_options.h"
#include "tool/pack_plan.h"

namespace d88unpack {

// Writes every image of `images`, made from `options`' inputs as planned,
// to `writer`, and then closes the readers the plan kept open
// (PlannedImage::opened). False, after reporting on `messages` as `shown` shows
// messages, when an input cannot be opened or read again as it was planned
// (it changed in between) or the writer fails (its sink says why: the
// caller reports that).
bool writePlannedImages(const PackOptions& options, const std::vector<PlannedImage>& images,
                        d88::D88Writer& writer, const Encoding& shown, std::FILE* messages);

}  // namespace d88unpack

#endif  // TOOL_PACK_WRITE_H_
