#include "fs/two_d.h"

#include "fs/file_system.h"

namespace d88fs {

namespace {

// The slots a 2D disk's 40 cylinders of 2 heads use.
constexpr int32_t kTwoDSlots = 80;

}  // namespace

bool isTwoDImage(d88::DiskSource& source) {
  d88::RecordId ids[kMostIdsLookedAt];
  const int32_t count = source.recordIds(0, ids, kMostIdsLookedAt);
  if (count == kMostIdsLookedAt) return false;
  bool present[kTwoDRecordsPerTrack + 1] = {};
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t record = ids[i].r;
    if (record > kTwoDRecordsPerTrack) return false;
    if (ids[i].n == kTwoDSizeCode) present[record] = true;
  }
  for (int32_t record = 1; record <= kTwoDRecordsPerTrack; ++record) {
    if (!present[record]) return false;
  }
  for (int32_t slot = kTwoDSlots; slot < d88::kTrackSlots; ++slot) {
    if (source.hasTrack(slot)) return false;
  }
  return true;
}

std::string trimmedField(const uint8_t* bytes, int size) {
  std::string text;
  for (int i = 0; i < size && bytes[i] != 0; ++i) text.push_back(static_cast<char>(bytes[i]));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

Entry namedEntry(const uint8_t* name, int nameSize, const uint8_t* extension, int extensionSize,
                 int32_t nameColumns, CharacterSet set) {
  Entry entry;
  entry.stem = trimmedField(name, nameSize);
  entry.extension = trimmedField(extension, extensionSize);
  entry.name = entry.extension.empty() ? entry.stem : entry.stem + "." + entry.extension;
  entry.characterSet = set;
  entry.nameColumns = nameColumns;
  return entry;
}

bool isPrintableField(const uint8_t* bytes, int size) {
  for (int i = 0; i < size; ++i) {
    if (bytes[i] < 0x20 || bytes[i] == 0x7F) return false;
  }
  return true;
}

}  // namespace d88fs
