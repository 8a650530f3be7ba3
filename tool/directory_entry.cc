#include "tool/directory_entry.h"

#include <cstdio>

#include "d88/d88_format.h"

namespace d88unpack {

namespace {

// Appends bytes up to the first space (a space ends the part even when other
// bytes follow it) or the first zero byte; false when a zero byte was met.
bool appendUpToSpace(const uint8_t* bytes, int size, std::string& out) {
  for (int i = 0; i < size && bytes[i] != ' '; ++i) {
    if (bytes[i] == 0) return false;
    out.push_back(static_cast<char>(bytes[i]));
  }
  return true;
}

}  // namespace

DirectoryEntry decodeDirectoryEntry(const uint8_t* entry) {
  DirectoryEntry decoded;
  if (appendUpToSpace(entry + kEntryNameOffset, kEntryNameSize, decoded.name) &&
      entry[kEntryExtensionOffset] != ' ') {
    decoded.name.push_back('.');
    appendUpToSpace(entry + kEntryExtensionOffset, kEntryExtensionSize,
                    decoded.name);
  }
  decoded.attributes = entry[kEntryAttributesOffset];
  decoded.time = d88::readLe16(entry + kEntryTimeOffset);
  decoded.date = d88::readLe16(entry + kEntryDateOffset);
  decoded.startCluster = d88::readLe16(entry + kEntryStartClusterOffset);
  decoded.size = d88::readLe32(entry + kEntrySizeOffset);
  return decoded;
}

std::string listingLine(const DirectoryEntry& entry, const std::string& shownName,
                        int32_t width) {
  std::string line = shownName;
  if (width < 12) line.append(static_cast<size_t>(12 - width), ' ');
  // 1 + 11 + 1 + 10 + 1 + 8 + 1 bytes at the most.
  char fields[64];
  std::snprintf(fields, sizeof fields, " %8d %04d/%02d/%02d %02d:%02d:%02d ",
                static_cast<int>(entry.size), entry.year(), entry.month(), entry.day(),
                entry.hour(), entry.minute(), entry.second());
  line += fields;
  const struct {
    uint8_t bit;
    const char* letter;
  } letters[] = {
      {kAttributeArchive, "A "},     {kAttributeDirectory, "D "},
      {kAttributeVolumeLabel, "V "}, {kAttributeSystem, "S "},
      {kAttributeHidden, "H "},      {kAttributeReadOnly, "R"},
  };
  for (const auto& attribute : letters) {
    if (entry.attributes & attribute.bit) line += attribute.letter;
  }
  line += "   ";
  return line;
}

bool isSafeOutputName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos;
}

}  // namespace d88unpack
