// Which files are D88 containers at all, before any image is read.
#ifndef TOOL_CONTAINER_CHECK_H_
#define TOOL_CONTAINER_CHECK_H_

#include "d88/d88_reader.h"

namespace d88unpack {

// Whether the container open in `reader` is a D88 container: it holds an
// image (the file is at least one header long), the first image's size
// field, read signed, is at least a header, and the smallest positive entry
// among entries 0 to 159 of its track table (read signed) is 0x2B0 or 0x2A0,
// where the first track follows a table of 164 or of 160 entries, or there
// is none (a blank disk). Every writer of the format puts the first track
// right after the table, so a text file or an archive fails here. Later
// images are not looked at. Leaves no image selected.
bool isD88Container(d88::D88Reader& reader);

}  // namespace d88unpack

#endif  // TOOL_CONTAINER_CHECK_H_
