// One run of the tool over an open container: every image, in file order.
#ifndef TOOL_CONTAINER_RUN_H_
#define TOOL_CONTAINER_RUN_H_

#include <cstdio>

#include "d88/d88_reader.h"
#include "tool/platform.h"
#include "tool/volume.h"

namespace d88unpack {

// For every image of the container open in `reader`, in file order: selects
// it, sets the sector range of the geometry, loads its volume into `volume`
// and lists and extracts it (listAndExtract). `volume` is zero at the start
// of a run and carries over from image to image; `container` is the identity
// of the container's file, which is never written over.
//
// Returns false after a write failure, which ends the run at once, and when
// the listing could not be written in full to `listing` (found after the last
// image, so every file has been extracted); the write-failure message has
// then been printed on `messages`. Returns true otherwise.
bool runContainer(d88::D88Reader& reader, VolumeBuffers& volume,
                  const FileIdentity& container, std::FILE* listing,
                  std::FILE* messages);

}  // namespace d88unpack

#endif  // TOOL_CONTAINER_RUN_H_
