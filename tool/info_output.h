// --info: what each selected image is and holds, nothing created.
#ifndef TOOL_INFO_OUTPUT_H_
#define TOOL_INFO_OUTPUT_H_

#include <cstdio>

#include "d88/disk_source.h"
#include "tool/entry_output.h"
#include "tool/image_reading.h"
#include "tool/options.h"

namespace d88unpack {

// For each selected image of the container open in `source`, read through
// `images`, prints on `listing` its header (name, write protection, media,
// size field), the file system chosen with its reason (or that none reads
// it, with what the disk shows), every bid, the geometry its tracks show
// and every irregularity of their records (image_survey.h); with -v each
// track's records as C/H/R/N; with -j one JSON object per image instead,
// its names shown by `utf8`; otherwise names and texts shown by `shown`. Images not read are not reported on
// `reporting`'s messages: this is what --info is for.
//
// Returns 1 when the listing could not be written (reported), 2 when a
// selected image holds no file system the tool reads (or -f's does not bid)
// or an image asked for is not there, 0 otherwise.
int writeInfo(d88::DiskSource& source, ImageReading& images, const Options& options,
              const Reporting& reporting, const Encoding& shown, const Encoding& utf8,
              std::FILE* listing);

}  // namespace d88unpack

#endif  // TOOL_INFO_OUTPUT_H_
