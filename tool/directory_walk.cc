#include "tool/directory_walk.h"

#include "tool/name_pattern.h"

namespace d88unpack {

bool walkRootDirectory(const LoadedVolume& volume, const std::vector<std::string>& names,
                       const Encoding& listed, std::vector<bool>* matched,
                       EntryOutput& output) {
  for (int32_t index = 0; index < volume.rootEntryCount(); ++index) {
    const uint8_t* const bytes = volume.rootDirectory() + index * kDirectoryEntrySize;
    if (bytes[0] == kDeletedEntry) continue;
    if (bytes[0] == kEndOfDirectory) return true;
    const DirectoryEntry entry = decodeDirectoryEntry(bytes);
    bool selected = names.empty();
    const std::string name = names.empty() ? std::string() : listed.show(entry.name).text;
    for (size_t k = 0; k < names.size(); ++k) {
      if (matchesNamePattern(names[k], name, listed.isUtf8())) {
        selected = true;
        (*matched)[k] = true;
      }
    }
    if (selected && !output.entry(volume, entry)) return false;
  }
  return true;
}

}  // namespace d88unpack
