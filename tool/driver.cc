#include "tool/driver.h"

#include <cstdio>

#include "d88/d88_reader.h"
#include "tool/messages.h"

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
  const int32_t images = reader.imageCount();
  for (int32_t i = 0; i < images; ++i) {
    reader.selectImage(i);
    reader.setSectorRange(1, 5);
  }
  return 0;
}

}  // namespace d88unpack
