#include "tool/driver.h"

#include <cstdio>

#include "d88/d88_reader.h"
#include "tool/container_run.h"
#include "tool/messages.h"
#include "tool/platform.h"

namespace d88unpack {

int runDriver(int argc, const char* const* argv) {
  prepareProcess();
  if (argc != 2) {
    const char* invokedAs = (argc > 0 && argv[0] != nullptr) ? argv[0] : "";
    std::fprintf(stderr, kUsageFormat, invokedAs);
    return 1;
  }
  FileIdentity container;
  d88::D88Reader reader;
  if (!reader.openStream(openContainer(argv[1], &container))) {
    std::fputs(kOpenFailure, stderr);
    return 1;
  }
  const VolumeBuffersPtr volume = newVolumeBuffers();
  if (volume == nullptr) {
    std::fputs(kOutOfMemory, stderr);
    return 1;
  }
  return runContainer(reader, *volume, container, stdout, stderr) ? 0 : 1;
}

}  // namespace d88unpack
