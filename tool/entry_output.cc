#include "tool/entry_output.h"

namespace d88unpack {

void reportEntry(std::FILE* messages, const std::string& name, const char* message) {
  std::fputs(name.c_str(), messages);
  std::fputs(": ", messages);
  std::fputs(message, messages);
}

}  // namespace d88unpack
