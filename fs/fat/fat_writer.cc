#include "fs/fat/fat_writer.h"

#include <algorithm>
#include <cstring>

#include "d88/d88_format.h"
#include "fs/fat/fat_entry.h"
#include "fs/fat/fat_format.h"
#include "fs/fat/short_name.h"

namespace d88fs {
namespace fat {

namespace {

constexpr uint16_t kEndOfChain = 0xFFF;

// The FAT date and time of `time`; a time before 1980 (which FAT cannot
// hold) or of no calendar day as 1980-01-01 00:00.
void packTime(const StoredTime& time, uint16_t* date, uint16_t* clock) {
  const bool valid = time.year >= 1980 && time.year <= 2107 && time.month >= 1 &&
                     time.month <= 12 && time.day >= 1 &&
                     time.day <= daysInMonth(time.year, time.month) && time.hour >= 0 &&
                     time.hour < 24 && time.minute >= 0 && time.minute < 60 &&
                     time.second >= 0 && time.second < 60;
  if (!valid) {
    *date = (1 << 5) | 1;
    *clock = 0;
    return;
  }
  *date = static_cast<uint16_t>((time.year - 1980) << 9 | time.month << 5 | time.day);
  *clock = static_cast<uint16_t>(time.hour << 11 | time.minute << 5 | time.second / 2);
}

}  // namespace

std::unique_ptr<FatWriter> FatWriter::open(HeldImage& image) {
  std::unique_ptr<FatWriter> writer(new FatWriter());
  BootGeometry& g = writer->geometry_;
  bool found = false;
  for (int32_t sizeCode = 0; sizeCode <= 3 && !found; ++sizeCode) {
    const int32_t size = 128 << sizeCode;
    const uint8_t* const boot = image.sector(0, 1, sizeCode, size);
    found = boot != nullptr && parseBootGeometry(boot, size, sizeCode, &g);
  }
  if (!found) return nullptr;
  for (int32_t s = 0; s < g.totalSectors; ++s) {
    const SectorPlace place = g.placeOf(s);
    uint8_t* const sector =
        image.sector(place.track, place.record, g.sizeCode, g.sectorSize);
    if (sector == nullptr) return nullptr;
    writer->sectors_.push_back(sector);
  }
  return writer;
}

uint8_t* FatWriter::rootEntry(int32_t index) const {
  const int32_t perSector = geometry_.sectorSize / kDirectoryEntrySize;
  return sectors_[static_cast<size_t>(geometry_.rootStart() + index / perSector)] +
         (index % perSector) * kDirectoryEntrySize;
}

int32_t FatWriter::findEntry(const StoredName& stored) const {
  for (int32_t i = 0; i < geometry_.rootEntries; ++i) {
    const uint8_t* const entry = rootEntry(i);
    if (entry[0] == kEndOfDirectory) break;
    if (entry[0] == kDeletedEntry) continue;
    const uint8_t attributes = entry[kEntryAttributesOffset];
    if ((attributes & (kAttributeVolumeLabel | kAttributeDirectory)) != 0) continue;
    if (std::memcmp(entry, stored.data(), stored.size()) == 0) return i;
  }
  return -1;
}

uint16_t FatWriter::fatValue(int32_t cluster) const {
  const int32_t offset = cluster * 3 / 2;
  const auto byte = [&](int32_t at) {
    return sectors_[static_cast<size_t>(geometry_.reservedSectors + at / geometry_.sectorSize)]
                   [at % geometry_.sectorSize];
  };
  const uint16_t pair = static_cast<uint16_t>(byte(offset) | byte(offset + 1) << 8);
  return cluster % 2 == 0 ? (pair & 0xFFF) : (pair >> 4);
}

void FatWriter::setFat(int32_t cluster, uint16_t value) {
  const int32_t offset = cluster * 3 / 2;
  for (int32_t copy = 0; copy < geometry_.fatCount; ++copy) {
    const int32_t first = geometry_.reservedSectors + copy * geometry_.sectorsPerFat;
    const auto byte = [&](int32_t at) -> uint8_t& {
      return sectors_[static_cast<size_t>(first + at / geometry_.sectorSize)]
                     [at % geometry_.sectorSize];
    };
    if (cluster % 2 == 0) {
      byte(offset) = static_cast<uint8_t>(value);
      byte(offset + 1) = static_cast<uint8_t>((byte(offset + 1) & 0xF0) | (value >> 8));
    } else {
      byte(offset) = static_cast<uint8_t>((byte(offset) & 0x0F) | (value << 4));
      byte(offset + 1) = static_cast<uint8_t>(value >> 4);
    }
  }
}

std::vector<int32_t> FatWriter::chain(int32_t start) const {
  std::vector<int32_t> clusters;
  const int32_t last = geometry_.clusterCount() + 1;
  std::vector<bool> passed(static_cast<size_t>(last) + 1, false);
  for (int32_t c = start; c >= 2 && c <= last && !passed[static_cast<size_t>(c)];
       c = fatValue(c)) {
    passed[static_cast<size_t>(c)] = true;
    clusters.push_back(c);
  }
  return clusters;
}

bool FatWriter::diskName(const std::string& hostName, bool shorten, std::string* name) const {
  if (fitShortName(hostName, name)) return true;
  if (!shorten) return false;
  return shortenName(hostName,
                     [this](const std::string& candidate) {
                       return findEntry(storedName(candidate)) >= 0;
                     },
                     name);
}

std::vector<std::string> FatWriter::names() const {
  std::vector<std::string> found;
  for (int32_t i = 0; i < geometry_.rootEntries; ++i) {
    const uint8_t* const entry = rootEntry(i);
    if (entry[0] == kEndOfDirectory) break;
    if (entry[0] == kDeletedEntry) continue;
    if ((entry[kEntryAttributesOffset] & (kAttributeVolumeLabel | kAttributeDirectory)) != 0) {
      continue;
    }
    found.push_back(decodeDirectoryEntry(entry).name);
  }
  return found;
}

bool FatWriter::remove(const std::string& name) {
  const int32_t index = findEntry(storedName(name));
  if (index < 0) return false;
  for (const int32_t c : chain(d88::readLe16(rootEntry(index) + kEntryStartClusterOffset))) {
    setFat(c, 0);
  }
  deleteEntry(index);
  return true;
}

void FatWriter::deleteEntry(int32_t index) {
  // Long-name entries before an entry name it: deleted with it.
  for (int32_t i = index - 1;
       i >= 0 && rootEntry(i)[kEntryAttributesOffset] == kAttributeLongName &&
       rootEntry(i)[0] != kDeletedEntry;
       --i) {
    rootEntry(i)[0] = kDeletedEntry;
  }
  rootEntry(index)[0] = kDeletedEntry;
}

WriteOutcome FatWriter::writeBoot(const NewFile& file) {
  WriteOutcome outcome;
  uint8_t* const boot = sectors_[0];
  const int64_t most = std::min(kBootCodeEnd, geometry_.sectorSize) - kBootCodeOffset;
  if (static_cast<int64_t>(file.bytes.size()) > most) {
    outcome.result = WriteOutcome::Result::kTooLarge;
    outcome.mostBytes = most;
    return outcome;
  }
  // The jump at 0 goes to the code, as a formatted disk's does.
  const uint8_t jump[] = {0xEB, kBootCodeOffset - 2, 0x90};
  std::memcpy(boot, jump, sizeof jump);
  std::fill(boot + kBootCodeOffset, boot + kBootCodeOffset + most, uint8_t{0});
  std::memcpy(boot + kBootCodeOffset, file.bytes.data(), file.bytes.size());
  return outcome;
}

WriteOutcome FatWriter::write(const NewFile& file, bool keepExisting) {
  WriteOutcome outcome;
  const StoredName stored = storedName(file.name);
  int32_t index = findEntry(stored);
  const bool replacing = index >= 0;
  if (replacing && keepExisting) {
    outcome.result = WriteOutcome::Result::kKept;
    return outcome;
  }
  std::vector<int32_t> old;
  if (replacing) {
    old = chain(d88::readLe16(rootEntry(index) + kEntryStartClusterOffset));
  } else {
    for (int32_t i = 0; i < geometry_.rootEntries && index < 0; ++i) {
      const uint8_t first = rootEntry(i)[0];
      if (first == kEndOfDirectory || first == kDeletedEntry) index = i;
    }
    if (index < 0) {
      outcome.result = WriteOutcome::Result::kNoEntry;
      return outcome;
    }
  }
  // Room first: nothing changes unless the whole file fits.
  const int64_t clusterBytes = int64_t{geometry_.sectorSize} * geometry_.sectorsPerCluster;
  const int64_t needed = (static_cast<int64_t>(file.bytes.size()) + clusterBytes - 1) / clusterBytes;
  int64_t free = static_cast<int64_t>(old.size());
  const int32_t last = geometry_.clusterCount() + 1;
  for (int32_t c = 2; c <= last; ++c) free += fatValue(c) == 0;
  if (needed > free) {
    outcome.result = WriteOutcome::Result::kNoRoom;
    outcome.neededBytes = needed * clusterBytes;
    outcome.freeBytes = free * clusterBytes;
    return outcome;
  }
  outcome.result = replacing ? WriteOutcome::Result::kReplaced : WriteOutcome::Result::kWritten;
  for (const int32_t c : old) setFat(c, 0);

  int32_t start = 0;
  int32_t previous = 0;
  size_t at = 0;
  for (int32_t c = 2; c <= last && at < file.bytes.size(); ++c) {
    if (fatValue(c) != 0) continue;
    const int32_t firstSector = geometry_.dataStart() + (c - 2) * geometry_.sectorsPerCluster;
    for (int32_t s = 0; s < geometry_.sectorsPerCluster; ++s) {
      uint8_t* const sector = sectors_[static_cast<size_t>(firstSector + s)];
      const size_t take = std::min(file.bytes.size() - at, static_cast<size_t>(geometry_.sectorSize));
      std::memcpy(sector, file.bytes.data() + at, take);
      std::fill(sector + take, sector + geometry_.sectorSize, uint8_t{0});
      at += take;
    }
    setFat(c, kEndOfChain);
    if (previous != 0) setFat(previous, static_cast<uint16_t>(c));
    if (start == 0) start = c;
    previous = c;
  }

  if (replacing) deleteEntry(index);
  uint8_t* const entry = rootEntry(index);
  std::fill(entry, entry + kDirectoryEntrySize, uint8_t{0});
  std::memcpy(entry, stored.data(), stored.size());
  entry[kEntryAttributesOffset] = kAttributeArchive;
  uint16_t date = 0, clock = 0;
  packTime(file.time, &date, &clock);
  d88::writeLe16(entry + kEntryTimeOffset, clock);
  d88::writeLe16(entry + kEntryDateOffset, date);
  d88::writeLe16(entry + kEntryStartClusterOffset, static_cast<uint16_t>(start));
  d88::writeLe32(entry + kEntrySizeOffset, static_cast<uint32_t>(file.bytes.size()));
  return outcome;
}

}  // namespace fat
}  // namespace d88fs
