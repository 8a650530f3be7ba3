#include "fs/fat/media_byte.h"

#include <algorithm>
#include <vector>

#include "d88fs/file_system.h"

namespace d88fs {
namespace fat {

namespace {

struct MediaLayout {
  uint8_t media;
  int32_t cylinders, heads, sectorsPerTrack, sectorSize;
  int32_t sectorsPerCluster, rootEntries, sectorsPerFat;
};

constexpr MediaLayout kLayouts[] = {
    {0xFF, 40, 2, 8, 512, 2, 112, 1},   {0xFE, 40, 1, 8, 512, 1, 64, 1},
    {0xFD, 40, 2, 9, 512, 2, 112, 2},   {0xFC, 40, 1, 9, 512, 1, 64, 2},
    {0xFE, 77, 2, 8, 1024, 1, 192, 2},  {0xFB, 80, 2, 8, 512, 2, 112, 2},
    {0xF9, 80, 2, 9, 512, 2, 112, 3},   {0xF8, 80, 1, 9, 512, 2, 112, 2},
    {0xFA, 80, 1, 8, 512, 2, 112, 1},
};

// Images of a drive with more cylinders than the disk's may hold a few
// tracks beyond them.
constexpr int32_t kExtraCylinders = 2;

// The layout of the table that media byte `media` names for records of size
// code `sizeCode`, `sectorsPerTrack` of them a track, on `heads` heads, with
// the last track in slot `lastSlot`; null for none.
const MediaLayout* findLayout(uint8_t media, int32_t sizeCode, int32_t sectorsPerTrack,
                              int32_t heads, int32_t lastSlot) {
  for (const MediaLayout& layout : kLayouts) {
    if (layout.media == media && layout.sectorSize == (128 << sizeCode) &&
        layout.sectorsPerTrack == sectorsPerTrack && layout.heads == heads &&
        lastSlot / 2 < layout.cylinders + kExtraCylinders) {
      return &layout;
    }
  }
  return nullptr;
}

}  // namespace

bool readMediaGeometry(d88::DiskSource& source, BootGeometry* geometry) {
  d88::RecordId ids[kMostIdsLookedAt];
  const int32_t count = source.recordIds(0, ids, kMostIdsLookedAt);
  int32_t sizeCode = -1;
  for (int32_t i = 0; i < count && sizeCode < 0; ++i) {
    if (ids[i].r == 2) sizeCode = ids[i].n;
  }
  if (sizeCode < 2 || sizeCode > 3) return false;
  // The records of the FAT's size: 2 to `last`, each once at most; where
  // their numbers fit no layout, one of them may be the boot record as an
  // imaging tool renumbered it (0, or past the others), and the rest 2 to
  // `last`.
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < count; ++i) {
    if (ids[i].n == sizeCode) numbers.push_back(ids[i].r);
  }
  std::sort(numbers.begin(), numbers.end());
  if (numbers.empty() || numbers.front() == 1) return false;
  const bool renumberedZero = numbers.front() == 0;
  if (renumberedZero && (numbers.size() < 2 || numbers[1] < 2)) return false;
  std::vector<int32_t> lasts = {numbers.back()};
  if (!renumberedZero && numbers.size() >= 2) lasts.push_back(numbers[numbers.size() - 2]);
  uint8_t first[3];
  if (source.readSector(0, 2, sizeCode, first, 3) != 3 || first[1] != 0xFF ||
      first[2] != 0xFF) {
    return false;
  }
  const int32_t heads = source.hasTrack(1) ? 2 : 1;
  int32_t lastSlot = 0;
  for (int32_t slot = 0; slot < d88::kTrackSlots; ++slot) {
    if (source.hasTrack(slot)) lastSlot = slot;
  }
  for (const int32_t last : lasts) {
    const MediaLayout* const layout = findLayout(first[0], sizeCode, last, heads, lastSlot);
    if (layout == nullptr) continue;
    BootGeometry g;
    g.sectorSize = layout->sectorSize;
    g.sizeCode = sizeCode;
    g.sectorsPerCluster = layout->sectorsPerCluster;
    g.reservedSectors = 1;
    g.fatCount = 2;
    g.rootEntries = layout->rootEntries;
    g.totalSectors = layout->cylinders * layout->heads * layout->sectorsPerTrack;
    g.media = layout->media;
    g.sectorsPerFat = layout->sectorsPerFat;
    g.sectorsPerTrack = layout->sectorsPerTrack;
    g.heads = layout->heads;
    g.byMediaByte = true;
    *geometry = g;
    return true;
  }
  return false;
}

}  // namespace fat
}  // namespace d88fs
