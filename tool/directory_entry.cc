/*
 * Builds the text printed for an entry, and forms and checks the names its file may take.
 */
#include "tool/directory_entry.h"

#include <cinttypes>
#include <cstdio>

namespace d88unpack {

std::string listingLine(const DirectoryEntry& entry, const std::string& shownName,
                        int32_t width) {
  std::string line = shownName;
  // The comparison keeps the unsigned cast from wrapping: a name as wide as its columns, or wider,
  // gets no padding.
  if (width < entry.nameColumns) line.append(static_cast<size_t>(entry.nameColumns - width), ' ');
  // 1 + 20 + 1 + 10 + 1 + 8 + 1 bytes at the most, but for fields that a
  // file system stores out of range.
  char fields[128];
  const int64_t size = entry.length ? *entry.length : entry.size;
  if (entry.time) {
    const d88fs::StoredTime& t = *entry.time;
    std::snprintf(fields, sizeof fields, " %8" PRId64 " %04d/%02d/%02d %02d:%02d:%02d ", size,
                  t.year, t.month, t.day, t.hour, t.minute, t.second);
  } else {
    std::snprintf(fields, sizeof fields, " %8" PRId64 " ----/--/-- --:--:-- ", size);
  }
  line += fields;
  line += entry.listedLetters;
  line += "   ";
  return line;
}

std::string numberedName(const std::string& name, int n) {
  const size_t dot = name.rfind('.');
  // A dot at the start begins no extension, so ".TXT" with 2 becomes ".TXT~2", while "GAME.BIN"
  // becomes "GAME~2.BIN".
  const size_t at = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, at) + "~" + std::to_string(n) + name.substr(at);
}

bool isSafeOutputName(const std::string& name) {
  // Only '/' counts as a separator; a backslash is an ordinary character here.
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos;
}

}  // namespace d88unpack
