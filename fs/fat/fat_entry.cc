#include "fs/fat/fat_entry.h"

#include <string>

#include "d88/d88_format.h"
#include "fs/fat/long_name.h"

namespace d88fs {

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

Entry decodeDirectoryEntry(const uint8_t* entry) {
  Entry decoded;
  const bool nameWhole =
      appendUpToSpace(entry + kEntryNameOffset, kEntryNameSize, decoded.stem);
  decoded.name = decoded.stem;
  if (nameWhole && entry[kEntryExtensionOffset] != ' ') {
    appendUpToSpace(entry + kEntryExtensionOffset, kEntryExtensionSize, decoded.extension);
    decoded.name += "." + decoded.extension;
  }
  const uint8_t attributes = entry[kEntryAttributesOffset];
  decoded.attributes = attributes;
  decoded.kind = (attributes & kAttributeVolumeLabel)  ? EntryKind::kLabel
                 : (attributes & kAttributeDirectory) ? EntryKind::kDirectory
                                                      : EntryKind::kFile;
  const struct {
    uint8_t bit;
    char letter;
  } letters[] = {
      {kAttributeArchive, 'A'}, {kAttributeDirectory, 'D'}, {kAttributeVolumeLabel, 'V'},
      {kAttributeSystem, 'S'},  {kAttributeHidden, 'H'},    {kAttributeReadOnly, 'R'},
  };
  for (const auto& attribute : letters) {
    if (!(attributes & attribute.bit)) continue;
    decoded.letters += attribute.letter;
    decoded.listedLetters += attribute.letter;
    if (attribute.bit != kAttributeReadOnly) decoded.listedLetters += ' ';
  }
  const uint16_t time = d88::readLe16(entry + kEntryTimeOffset);
  const uint16_t date = d88::readLe16(entry + kEntryDateOffset);
  decoded.time = StoredTime{(date >> 9) + 1980, (date >> 5) & 0x0F, date & 0x1F,
                            time >> 11,         (time >> 5) & 0x3F, (time & 0x1F) * 2};
  decoded.startCluster = d88::readLe16(entry + kEntryStartClusterOffset);
  decoded.size = d88::readLe32(entry + kEntrySizeOffset);
  decoded.fields.emplace_back("cluster", std::to_string(decoded.startCluster));
  return decoded;
}

void decodeDirectory(const uint8_t* bytes, int32_t count, bool longNames,
                     std::vector<Entry>* entries) {
  LongNameEntries longName;
  for (int32_t index = 0; index < count; ++index) {
    const uint8_t* const entry = bytes + index * kDirectoryEntrySize;
    if (entry[0] == kEndOfDirectory) return;
    if (entry[0] == kDeletedEntry) {
      longName.reset();
      continue;
    }
    if (longNames && entry[kEntryAttributesOffset] == kAttributeLongName) {
      longName.add(entry);
      continue;
    }
    entries->push_back(decodeDirectoryEntry(entry));
    if (longNames) entries->back().longName = longName.nameFor(entry);
    longName.reset();
  }
}

}  // namespace d88fs
