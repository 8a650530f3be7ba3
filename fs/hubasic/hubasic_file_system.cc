#include "fs/hubasic/hubasic_file_system.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "d88/d88_format.h"
#include "fs/hubasic/hubasic_entry.h"
#include "fs/two_d.h"

namespace d88fs {
namespace hubasic {

namespace {

constexpr int32_t kFirstCluster = 2;
constexpr int32_t kLastCluster = 79;
// Logical records (from 0) of the FAT, the directory and the boot entry.
constexpr int32_t kFatRecord = 14;
constexpr int32_t kDirectoryRecord = 16;
constexpr int32_t kDirectoryRecords = 16;
constexpr int32_t kDirectoryEntries = kDirectoryRecords * kTwoDRecordSize / kEntrySize;
constexpr int32_t kBootRecord = 0;
// The FAT bytes that end a chain: the last cluster of a file.
constexpr uint8_t kFirstEndMark = 0x80;
constexpr uint8_t kLastEndMark = 0x8F;
constexpr uint8_t kFree = 0x00;
constexpr uint8_t kTextEnd = 0x1A;
constexpr char kBootExtension[] = "Sys";

bool isEndMark(uint8_t value) { return value >= kFirstEndMark && value <= kLastEndMark; }
bool onDisk(uint32_t cluster) { return cluster >= kFirstCluster && cluster <= kLastCluster; }

// The number of records a program of `size` bytes takes.
int32_t recordsFor(int64_t size) {
  return static_cast<int32_t>((size + kTwoDRecordSize - 1) / kTwoDRecordSize);
}

// Whether `entry` (32 bytes, slot 0 record 1) is a boot entry: mode 0x01,
// extension "Sys", a size of 1 or more.
bool isBootEntry(const uint8_t* entry) {
  return entry[kModeOffset] == kModeBinary &&
         std::memcmp(entry + kExtensionOffset, kBootExtension, kExtensionSize) == 0 &&
         d88::readLe16(entry + kSizeOffset) > 0;
}

// Whether the FAT `fat` (256 bytes) is Hu-BASIC's.
bool isFat(const uint8_t* fat) {
  if (fat[0] != 0x01 || fat[1] != kLastEndMark) return false;
  for (int32_t cluster = kFirstCluster; cluster <= kLastCluster; ++cluster) {
    const uint8_t value = fat[cluster];
    if (value != kFree && !isEndMark(value) && !onDisk(value)) return false;
  }
  return true;
}

// What a FAT byte says: an end mark ends the file, its low nibble + 1 the
// records used of the cluster; any other value is the next cluster.
ClusterLink linkOf(uint8_t value) {
  if (isEndMark(value)) return {ClusterLink::kLast, 0, (value & 0x0F) + 1};
  return {ClusterLink::kNext, value, kTwoDRecordsPerTrack};
}

// Whether every cluster the chain from `start` passes is one of the disk's
// 80 (a file of size 0 may start at cluster 0); a chain that comes back is
// followed no further.
bool chainStaysOnDisk(const uint8_t* fat, uint32_t start) {
  const ChainEnd end = walkChain(
      fat, start, [](uint32_t cluster) { return cluster <= kLastCluster; }, linkOf,
      [](uint32_t, int32_t) { return true; });
  return end != ChainEnd::kOffDisk;
}

}  // namespace

Survey survey(d88::DiskSource& source) {
  Survey found;
  if (!isTwoDImage(source)) return found;
  uint8_t boot[kTwoDRecordSize];
  if (readTwoDRecord(source, kBootRecord, boot) && isBootEntry(boot)) {
    const int32_t start = d88::readLe16(boot + kStartOffset);
    const int32_t records = recordsFor(d88::readLe16(boot + kSizeOffset));
    bool present = start + records <= kTwoDGeometry.sectorCount;
    uint8_t record[kTwoDRecordSize];
    for (int32_t k = 0; k < records && present; ++k) {
      present = readTwoDRecord(source, start + k, record);
    }
    found.boot = present;
  }
  uint8_t fat[kTwoDRecordSize];
  if (!readTwoDRecord(source, kFatRecord, fat) || !isFat(fat)) return found;
  const std::vector<uint8_t> directory =
      readTwoDRecords(source, kDirectoryRecord, kDirectoryRecords);
  int32_t entries = 0;
  for (int32_t index = 0; index < kDirectoryEntries; ++index) {
    const uint8_t* const entry = directory.data() + index * kEntrySize;
    if (entry[kModeOffset] == kEndOfDirectory) break;
    if (entry[kModeOffset] == kDeletedEntry) continue;
    if (!hasPrintableName(entry) || !chainStaysOnDisk(fat, d88::readLe16(entry + kStartOffset))) {
      return found;
    }
    ++entries;
  }
  found.fat = true;
  found.entries = entries;
  const uint8_t guard = fat[kLastCluster + 1];
  found.guards = guard == kLastEndMark || guard == kFree;
  for (int32_t cluster = kLastCluster + 1; cluster < 128 && found.guards; ++cluster) {
    found.guards = fat[cluster] == guard;
  }
  return found;
}

Bid HuBasicFileSystem::bid(d88::DiskSource& source) {
  const Survey found = survey(source);
  Bid bid;
  if (found.fat) {
    bid.score = 40 + std::min<int32_t>(found.entries, 20) + (found.guards ? 5 : 0);
    bid.reason = "Hu-BASIC FAT and directory, " + std::to_string(found.entries) + " entries";
    if (found.boot) bid.reason += ", a boot program";
  } else if (found.boot) {
    bid.score = 10;
    bid.reason = "boot program only";
  }
  return bid;
}

const Volume* HuBasicFileSystem::load(d88::DiskSource& source) {
  const Survey found = survey(source);
  if (!found.fat && !found.boot) return nullptr;
  volume_.load(source, found);
  return &volume_;
}

void HuBasicVolume::load(d88::DiskSource& source, const Survey& survey) {
  survey_ = survey;
  TwoDVolume::load(source);
}

bool HuBasicVolume::entries(const Entry* directory, std::vector<Entry>* entries) const {
  entries->clear();
  if (directory != nullptr) return true;
  const auto add = [&](const uint8_t* entry, bool boot) {
    Entry decoded = decodeEntry(entry, boot);
    if (decoded.kind == EntryKind::kFile) {
      FileBytes file;
      fileBytes(decoded, &file);
      decoded.length = file.size();
    }
    entries->push_back(std::move(decoded));
  };
  if (survey_.boot) add(recordBytes(kBootRecord), true);
  if (!survey_.fat) return true;
  const uint8_t* const table = recordBytes(kDirectoryRecord);
  for (int32_t index = 0; index < kDirectoryEntries; ++index) {
    const uint8_t* const entry = table + index * kEntrySize;
    if (entry[kModeOffset] == kEndOfDirectory) break;
    if (entry[kModeOffset] == kDeletedEntry) continue;
    add(entry, false);
  }
  return true;
}

void HuBasicVolume::fileBytes(const Entry& entry, FileBytes* bytes) const {
  bytes->pieces.clear();
  bytes->broken = false;
  if (entry.bootProgram) {
    const int64_t start = static_cast<int64_t>(entry.startCluster) * kTwoDRecordSize;
    const int64_t available = std::max<int64_t>(diskSize() - start, 0);
    if (available > 0) {
      bytes->append(recordBytes(static_cast<int32_t>(entry.startCluster)),
                    static_cast<size_t>(std::min(entry.size, available)));
    }
    bytes->broken = entry.size > available;
    return;
  }
  // A text saved with size 0 runs to its end mark: the whole chain is read.
  const bool toTextEnd = (entry.attributes & kModeAscii) && entry.size == 0;
  int64_t needed = toTextEnd ? diskSize() : entry.size;
  if (needed > 0) {
    const ChainEnd end = walkChain(
        recordBytes(kFatRecord), entry.startCluster, onDisk, linkOf,
        [&](uint32_t cluster, int32_t records) {
          const int64_t piece = std::min<int64_t>(needed, int64_t{records} * kTwoDRecordSize);
          bytes->append(recordBytes(static_cast<int32_t>(cluster) * kTwoDRecordsPerTrack),
                        static_cast<size_t>(piece));
          needed -= piece;
          return needed > 0;
        });
    // A chain that leaves the disk or comes back is broken; one that ends
    // while the size needs more is too, unless the text runs to its end mark.
    bytes->broken = end == ChainEnd::kOffDisk || end == ChainEnd::kPassed ||
                    (end == ChainEnd::kLast && !toTextEnd && needed > 0);
  }
  if (!toTextEnd) return;
  // The text ends before its first 0x1A; where there is one, the chain after
  // it does not matter.
  for (size_t k = 0; k < bytes->pieces.size(); ++k) {
    BytePiece& piece = bytes->pieces[k];
    const void* const end = std::memchr(piece.bytes, kTextEnd, piece.size);
    if (end == nullptr) continue;
    piece.size = static_cast<size_t>(static_cast<const uint8_t*>(end) - piece.bytes);
    bytes->pieces.resize(k + 1);
    bytes->broken = false;
    return;
  }
}

std::vector<MissingSystemSector> HuBasicVolume::missingSystemSectors() const {
  std::vector<MissingSystemSector> missing;
  if (!survey_.fat) return missing;
  if (!recordLoaded(kFatRecord)) {
    // Hu-BASIC calls its table FAT too.
    missing.push_back({kTwoDGeometry.placeOf(kFatRecord), SystemRecord::kAllocationTable, "FAT"});
  }
  for (int32_t k = 0; k < kDirectoryRecords; ++k) {
    if (!recordLoaded(kDirectoryRecord + k)) {
      missing.push_back(
          {kTwoDGeometry.placeOf(kDirectoryRecord + k), SystemRecord::kDirectory, ""});
    }
  }
  return missing;
}

}  // namespace hubasic
}  // namespace d88fs
