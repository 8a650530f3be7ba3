// One run of the tool over an open container, in the mode its options name.
#ifndef TOOL_CONTAINER_RUN_H_
#define TOOL_CONTAINER_RUN_H_

#include <cstdio>

#include "d88/d88_reader.h"
#include "tool/options.h"
#include "tool/output_tree.h"
#include "tool/platform.h"
#include "tool/test_output.h"

namespace d88unpack {

// Runs `options` over the file open in `reader`, read as a D88 container
// when it is one and otherwise as a plain sector image (--geometry, or the
// geometries of its size; a file of neither is refused): for every image in
// file order, up to the last one selected, selects it and, where selected,
// reads it with the file system the options choose (image_reading.h): the
// fixed geometry's disks carry over from image to image what a run of
// every image carries, whichever images are selected. For each selected
// image read, prints its -v line to
// `listing` when asked, then walks its directories (walkVolume),
// handing every selected entry to the output of the mode: files created
// (extract.h), listing only (list_output.h), damage reported
// (test_output.h), bytes to `listing` (pipe_output.h). `container` is the
// identity of the container's file, which is never written over. The run
// and --raw make their directories and files in `outputs`.
//
// After the last image, reports on `messages` every image number asked for
// past the last image and every NAME that matched no entry; then makes sure
// the listing has been written in full.
//
// -t adds its verdict to `totals` where it is not null.
//
// Returns the exit status: 1 after a failure that ends the run at once (a
// file or directory that cannot be made or written) and when the listing
// could not be written in full (found at the end, so every file has been
// made), the message printed; otherwise 2 when something asked for was not
// there or the test found damage; 0 otherwise. Throws std::bad_alloc when
// the memory of the file systems cannot be had.
int runContainer(d88::D88Reader& reader, const Options& options,
                 const FileIdentity& container, OutputTree& outputs, std::FILE* listing,
                 std::FILE* messages, TestTotals* totals = nullptr);

}  // namespace d88unpack

#endif  // TOOL_CONTAINER_RUN_H_
