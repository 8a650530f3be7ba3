#include "tool/volume.h"

#include "tool/platform.h"

namespace d88unpack {

void FreeVolumeBuffers::operator()(VolumeBuffers* volume) const {
  freeZeroedMemory(volume, sizeof(VolumeBuffers));
}

void clearVolumeBuffers(VolumeBuffers& volume) {
  volume.fatSector.fill(0);
  volume.fatTable.fill(0);
  volume.rootDirectory.fill(0);
  volume.diskArea.fill(0);
}

VolumeBuffersPtr newVolumeBuffers() {
  // The buffers are arrays of bytes and integers, whose zero value is zero
  // bytes: the zeroed memory is a set of zero buffers as it stands, with no
  // pass over it to clear it again.
  return VolumeBuffersPtr(
      static_cast<VolumeBuffers*>(allocateZeroedMemory(sizeof(VolumeBuffers))));
}

}  // namespace d88unpack
