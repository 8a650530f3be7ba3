// The fixed geometry's buffers (fs/fat/fixed_geometry.h) as a run holds
// them: one set for all its images, from memory the system hands out zeroed.
#ifndef TOOL_VOLUME_H_
#define TOOL_VOLUME_H_

#include <memory>

#include "fs/fat/fixed_geometry.h"

namespace d88unpack {

using d88fs::VolumeBuffers;

struct FreeVolumeBuffers {
  void operator()(VolumeBuffers* volume) const;
};
using VolumeBuffersPtr = std::unique_ptr<VolumeBuffers, FreeVolumeBuffers>;

// A fresh set of buffers, all zero, as a run starts with. The memory comes
// zeroed from the system with all its pages present, so that loading a disk
// costs no page fault per page. Null when the memory cannot be had.
VolumeBuffersPtr newVolumeBuffers();

}  // namespace d88unpack

#endif  // TOOL_VOLUME_H_
