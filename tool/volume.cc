#include "tool/volume.h"

#include "tool/platform.h"

namespace d88unpack {

void FreeVolumeBuffers::operator()(VolumeBuffers* volume) const {
  freeZeroedMemory(volume, sizeof(VolumeBuffers));
}

bool fillsVolumeBuffers(int64_t containerSize) {
  return containerSize >= static_cast<int64_t>(sizeof(VolumeBuffers));
}

VolumeBuffersPtr newVolumeBuffers(bool pagesAtOnce) {
  // The buffers are arrays of bytes and integers, whose zero value is zero
  // bytes: the zeroed memory is a set of zero buffers as it stands, with no
  // pass over it to clear it again.
  return VolumeBuffersPtr(
      static_cast<VolumeBuffers*>(allocateZeroedMemory(sizeof(VolumeBuffers), pagesAtOnce)));
}

}  // namespace d88unpack
