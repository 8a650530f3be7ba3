// The fixed geometry's buffers (fs/fat/fixed_geometry.h) as a run holds
// them: one set for all its images, from memory the system hands out zeroed.
#ifndef TOOL_VOLUME_H_
#define TOOL_VOLUME_H_

#include <cstdint>
#include <memory>

#include "fs/fat/fixed_geometry.h"

namespace d88unpack {

using d88fs::VolumeBuffers;

struct FreeVolumeBuffers {
  void operator()(VolumeBuffers* volume) const;
};
using VolumeBuffersPtr = std::unique_ptr<VolumeBuffers, FreeVolumeBuffers>;

// A fresh set of buffers, all zero, as a run starts with. The memory comes
// zeroed from the system; with `pagesAtOnce` with all its pages present, so
// that loading a disk that fills them costs no page fault per page, and
// otherwise with each page claimed when a load first writes to it. Null
// when the memory cannot be had.
VolumeBuffersPtr newVolumeBuffers(bool pagesAtOnce = true);

// Whether a run over a container of `containerSize` bytes should claim the
// buffers' pages at once: only a container at least as large as they are
// can fill them.
bool fillsVolumeBuffers(int64_t containerSize);

}  // namespace d88unpack

#endif  // TOOL_VOLUME_H_
