#include "tool/driver.h"

#include <cstdio>

#include "d88/d88_reader.h"
#include "tool/messages.h"
#include "tool/volume.h"

namespace d88unpack {

int runDriver(int argc, const char* const* argv) {
  if (argc != 2) {
    const char* invokedAs = (argc > 0 && argv[0] != nullptr) ? argv[0] : "";
    std::fprintf(stderr, kUsageFormat, invokedAs);
    return 1;
  }
  d88::D88Reader reader;
  if (!reader.open(argv[1])) {
    std::fputs(kOpenFailure, stderr);
    return 1;
  }
  // One set of buffers for the whole run: an image that lacks a sector keeps
  // the bytes the image before it left there.
  static VolumeBuffers volume;
  const int32_t images = reader.imageCount();
  for (int32_t i = 0; i < images; ++i) {
    // Every index below the count names an image found by open().
    reader.selectImage(i);
    reader.setSectorRange(kFirstRecord, kLastRecord);
    loadVolume(reader, volume);
    if (!listAndExtract(volume, stdout, stderr)) return 1;
  }
  // A listing that could not be written (a full disk) is a failed run.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs(kWriteFailure, stderr);
    return 1;
  }
  return 0;
}

}  // namespace d88unpack
