/*
 * Turns the raw 32-byte records of a directory into Entry values. volumeEntries picks the bytes,
 * either the root it is handed or a directory's joined chain. decodeDirectory walks them record by
 * record and has decodeDirectoryEntry decode those in use. Long-name pieces gathered on the way
 * carry over to the next record, so the records must be read in disk order.
 */
#include "fs/fat/fat_entry.h"

#include <string>

#include "d88/d88_format.h"
#include "fs/fat/long_name.h"

namespace d88fs {
namespace fat {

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
  // False when a zero byte cut the name short. The extension is then skipped, so an A followed by
  // 0x00 decodes as plain A whatever bytes 8 to 10 hold.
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
    // Attributes 0x21 give the letters "AR" and the listed form "A R"; 0x20 alone gives "A" and "A
    // ".
    if (attribute.bit != kAttributeReadOnly) decoded.listedLetters += ' ';
  }
  const uint16_t time = d88::readLe16(entry + kEntryTimeOffset);
  const uint16_t date = d88::readLe16(entry + kEntryDateOffset);
  // Date 0x5A21 splits into 45, 1 and 1, which is 2025-01-01; time 0x6C3D splits into 13, 33 and
  // 29, which is 13:33:58.
  decoded.time = StoredTime{(date >> 9) + 1980, (date >> 5) & 0x0F, date & 0x1F,
                            time >> 11,         (time >> 5) & 0x3F, (time & 0x1F) * 2};
  decoded.startCluster = d88::readLe16(entry + kEntryStartClusterOffset);
  decoded.size = d88::readLe32(entry + kEntrySizeOffset);
  decoded.fields.push_back({"cluster", IntegerValue{decoded.startCluster}});
  return decoded;
}

namespace {

// `part` with its ASCII letters A to Z in lower case; the two bytes of a
// Shift_JIS character (a lead byte 0x81 to 0x9F or 0xE0 to 0xFC and the
// byte after it) stay as they are.
std::string lowerCase(const std::string& part) {
  std::string lowered = part;
  for (size_t at = 0; at < lowered.size(); ++at) {
    const uint8_t byte = static_cast<uint8_t>(lowered[at]);
    if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
      // Skips the second byte, which can look like a letter: in 0x83 0x41 the 0x41 would otherwise
      // become 0x61 and make another character. A lead byte at the very end just ends the loop.
      ++at;
    } else if (byte >= 'A' && byte <= 'Z') {
      lowered[at] = static_cast<char>(byte - 'A' + 'a');
    }
  }
  return lowered;
}

}  // namespace

void decodeDirectory(const uint8_t* bytes, int32_t count, const LaterMarks& marks,
                     std::vector<Entry>* entries) {
  const bool longNames = marks.longNames;
  LongNameEntries longName;
  for (int32_t index = 0; index < count; ++index) {
    const uint8_t* const entry = bytes + index * kDirectoryEntrySize;
    if (entry[0] == kEndOfDirectory) return;
    if (entry[0] == kDeletedEntry) {
      longName.reset();
      continue;
    }
    // Without longNames such a record falls through and, having the volume-label bit set, is
    // decoded as a label.
    if (longNames && entry[kEntryAttributesOffset] == kAttributeLongName) {
      longName.add(entry);
      continue;
    }
    entries->push_back(decodeDirectoryEntry(entry));
    Entry& decoded = entries->back();
    if (longNames) decoded.longName = longName.nameFor(entry);
    longName.reset();
    const uint8_t flags = entry[kEntryCaseOffset];
    if (marks.caseFlags && (flags & (kLowerCaseName | kLowerCaseExtension))) {
      const std::string stem = flags & kLowerCaseName ? lowerCase(decoded.stem) : decoded.stem;
      const std::string extension =
          flags & kLowerCaseExtension ? lowerCase(decoded.extension) : decoded.extension;
      // The name is longer than the stem only when a dot was added, and lowerCase keeps lengths.
      // The dot therefore returns exactly where the name has one, even before an empty extension.
      decoded.casedName = decoded.name.size() > stem.size() ? stem + "." + extension : stem;
    }
  }
}

bool volumeEntries(const Volume& volume, const uint8_t* root, int32_t rootCount,
                   const Entry* directory, const LaterMarks& marks,
                   std::vector<Entry>* entries) {
  // decodeDirectory appends, so earlier entries must go first. For the same reason `directory`
  // must not point into *entries.
  entries->clear();
  if (directory == nullptr) {
    decodeDirectory(root, rootCount, marks, entries);
    return true;
  }
  FileBytes chain;
  volume.directoryBytes(*directory, &chain);
  const std::vector<uint8_t> bytes = chain.joined();
  decodeDirectory(bytes.data(), static_cast<int32_t>(bytes.size() / kDirectoryEntrySize), marks,
                  entries);
  // Even when this is false, *entries holds what the delivered bytes decoded to.
  return !chain.broken;
}

}  // namespace fat
}  // namespace d88fs
