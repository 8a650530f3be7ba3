/*
 * Steps shared by the writers of 2D disks: collecting record pointers, fitting and storing names,
 * and picking clusters. fitTwoDName leaves at most one dot in a name, so storeTwoDName can split
 * it at the first one. chooseClusters only picks; marking the FAT is left to the caller.
 */
#include "fs/two_d_writing.h"

#include <algorithm>
#include <cstring>

#include "fs/two_d.h"

namespace d88fs {

// Element r is logical record r, the index callers compute with, so one absent record fails the
// whole call instead of shifting those after it. The list is then left partly filled.
bool twoDRecords(HeldImage& image, std::vector<uint8_t*>* records) {
  records->clear();
  for (int32_t r = 0; r < kTwoDGeometry.sectorCount; ++r) {
    const SectorPlace place = kTwoDGeometry.placeOf(r);
    uint8_t* const record = image.sector(place.track, place.record, kTwoDSizeCode, kTwoDRecordSize);
    if (record == nullptr) return false;
    records->push_back(record);
  }
  return true;
}

namespace {

// The bytes of `part` a name may hold; false (unless `dropOthers`) at the
// first other.
bool nameBytes(const std::string& part, bool upperCase, bool dropOthers, std::string* bytes) {
  bytes->clear();
  for (const char c : part) {
    const uint8_t b = static_cast<uint8_t>(c);
    // A space would be lost in the field padding, and a second dot would move the split between
    // stem and extension. The cast above matters where char is signed, as bytes from 0x80 up would
    // be negative.
    const bool allowed = (b >= 0x21 && b <= 0x7E && b != '.') || (b >= 0x80 && b <= 0xFE);
    if (!allowed) {
      if (!dropOthers) return false;
      continue;
    }
    bytes->push_back(upperCase && b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : c);
  }
  return true;
}

}  // namespace

bool fitTwoDName(const std::string& host, int stemSize, int extensionSize, bool upperCase,
                 bool shorten, std::string* name) {
  // The last dot divides the name. With fields of 6 and 3, "my.game.bas" is refused for the dot in
  // its stem, but shortened and upper-cased it becomes "MYGAME.BAS".
  const size_t dot = host.rfind('.');
  const bool hasExtension = dot != std::string::npos;
  std::string stem, extension;
  if (!nameBytes(host.substr(0, dot), upperCase, shorten, &stem) ||
      !nameBytes(hasExtension ? host.substr(dot + 1) : "", upperCase, shorten, &extension)) {
    return false;
  }
  if (shorten) {
    stem.resize(std::min(stem.size(), static_cast<size_t>(stemSize)));
    extension.resize(std::min(extension.size(), static_cast<size_t>(extensionSize)));
  } else if (stem.size() > static_cast<size_t>(stemSize) ||
             extension.size() > static_cast<size_t>(extensionSize) ||
             (hasExtension && extension.empty())) {
    // Without shortening, a trailing dot as in "GAME." is refused too; with it, the dot is
    // dropped.
    return false;
  }
  // Refuses names such as ".bas" in both modes.
  if (stem.empty()) return false;
  *name = extension.empty() ? stem : stem + "." + extension;
  return true;
}

// "GAME.BAS" in fields of 6 and 3 is stored as "GAME  " and "BAS", with no terminator. Longer
// parts are cut to the field.
void storeTwoDName(const std::string& name, uint8_t* stem, int stemSize, uint8_t* extension,
                   int extensionSize) {
  const size_t dot = name.find('.');
  const std::string stemPart = name.substr(0, dot);
  const std::string extensionPart = dot == std::string::npos ? "" : name.substr(dot + 1);
  std::memset(stem, ' ', static_cast<size_t>(stemSize));
  std::memset(extension, ' ', static_cast<size_t>(extensionSize));
  std::memcpy(stem, stemPart.data(), std::min(stemPart.size(), static_cast<size_t>(stemSize)));
  std::memcpy(extension, extensionPart.data(),
              std::min(extensionPart.size(), static_cast<size_t>(extensionSize)));
}

bool chooseClusters(int32_t records, int32_t recordsPerCluster, int32_t first, int32_t last,
                    const std::function<bool(int32_t)>& isFree,
                    const std::vector<int32_t>& released, std::vector<int32_t>* chosen,
                    int64_t* freeClusters) {
  // Rounds up, with at least one cluster even for no records: at 8 per cluster, 9 records need 2.
  const int32_t needed = std::max<int32_t>(1, (records + recordsPerCluster - 1) / recordsPerCluster);
  std::vector<int32_t> candidates;
  for (int32_t c = first; c <= last; ++c) {
    // Released clusters are still marked as used in the FAT, so they are accepted by list.
    if (isFree(c) || std::find(released.begin(), released.end(), c) != released.end()) {
      candidates.push_back(c);
    }
  }
  *freeClusters = static_cast<int64_t>(candidates.size());
  if (static_cast<int32_t>(candidates.size()) < needed) return false;
  // Keeps the lowest-numbered candidates, in ascending order but not necessarily adjacent.
  candidates.resize(static_cast<size_t>(needed));
  *chosen = candidates;
  return true;
}

}  // namespace d88fs
