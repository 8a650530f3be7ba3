// d88unpack on Windows: the arguments as UTF-8 (wide_arguments.h).
#include "tool/driver.h"
#include "tool/wide_arguments.h"

int wmain(int argc, wchar_t** argv) {
  return d88unpack::runWithUtf8Arguments(argc, argv, d88unpack::runDriver);
}
