#include "open_file.h"

namespace d88 {

std::FILE* openFileForReading(const char* path) { return std::fopen(path, "rb"); }

}  // namespace d88
