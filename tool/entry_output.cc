#include "tool/entry_output.h"

#include "tool/platform.h"

namespace d88unpack {

bool isSafeFileName(const std::string& fileName) {
  return isSafeOutputName(fileName) && !systemRefusesName(fileName);
}

void Reporting::entry(const DirectoryEntry& entry, const char* message) const {
  named(shown.pathOf(entry).text, message);
}

void Reporting::named(const std::string& name, const char* message) const {
  std::fputs(name.c_str(), messages);
  std::fputs(": ", messages);
  text(message);
}

void Reporting::text(const char* message) const {
  std::fputs(shown.text(message).c_str(), messages);
}

}  // namespace d88unpack
