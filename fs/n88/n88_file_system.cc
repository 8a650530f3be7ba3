/*
 * Recognizes an N88-BASIC disk and reads its files. survey() checks the system track and picks a
 * FAT copy; bid() turns its findings into a score, and load() hands them to the volume, which
 * keeps them because its FAT reads go through the chosen copy. From there a file's bytes come from
 * its directory entry's first cluster, through chain(), to fileBytes(), which cuts them at the end
 * the content marks. The volume must be loaded before its other methods have records to work on.
 */
#include "fs/n88/n88_file_system.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "fs/n88/basic_end.h"
#include "fs/n88/n88_entry.h"
#include "fs/two_d.h"

namespace d88fs {
namespace n88 {

namespace {

constexpr int32_t kSystemSlot = 37;
constexpr int32_t kRecordsPerCluster = 8;
// Records of the system track, from 1.
constexpr int32_t kDirectoryRecords = 12;
constexpr int32_t kIdRecord = 13;
constexpr int32_t kFirstFatRecord = 14;
constexpr int32_t kFatCopies = 3;
constexpr int32_t kDirectoryEntries = kDirectoryRecords * kTwoDRecordSize / kEntrySize;
// The system track's own clusters, always reserved.
constexpr int32_t kSystemClusters[] = {74, 75};

constexpr uint8_t kFree = 0xFF;
constexpr uint8_t kReserved = 0xFE;
constexpr uint8_t kFirstEndMark = 0xC1;
constexpr uint8_t kLastEndMark = 0xC8;
constexpr uint8_t kTextEnd = 0x1A;

bool isEndMark(uint8_t value) { return value >= kFirstEndMark && value <= kLastEndMark; }

// The logical record (from 0) of record `record` (from 1) of the system
// track.
int32_t systemRecord(int32_t record) {
  // Record 14, the first FAT copy, is 37 * 16 + 14 - 1 = 605.
  return kSystemSlot * kTwoDRecordsPerTrack + record - 1;
}

bool readSystemRecord(d88::DiskSource& source, int32_t record, uint8_t* bytes) {
  return readTwoDRecord(source, systemRecord(record), bytes);
}

// Whether the FAT copy `fat` (256 bytes) passes: bytes 0 to 159 each free,
// reserved, an end mark or a cluster, the system track reserved.
bool isFat(const uint8_t* fat) {
  for (int32_t cluster = 0; cluster < kClusters; ++cluster) {
    const uint8_t value = fat[cluster];
    // A link must stay below 160: 0x9F passes as cluster 159, while 0xA5 is neither a cluster nor
    // a mark and fails the copy.
    if (value != kFree && value != kReserved && !isEndMark(value) && value >= kClusters) {
      return false;
    }
  }
  for (const int32_t cluster : kSystemClusters) {
    if (fat[cluster] != kReserved) return false;
  }
  return true;
}

}  // namespace

// Until the last check passes, the early returns hand back a Survey whose `found` is still false.
// The checks run from the disk's shape to the FAT and then the directory.
Survey survey(d88::DiskSource& source) {
  Survey found;
  if (!isTwoDImage(source)) return found;
  if (!holdsTwoDTrack(source, kSystemSlot)) return found;
  uint8_t copies[kFatCopies][kTwoDRecordSize] = {};
  bool read[kFatCopies] = {};
  int32_t chosen = -1;
  // Reads on after a copy is chosen, since the comparison further down needs all three.
  for (int32_t k = 0; k < kFatCopies; ++k) {
    read[k] = readSystemRecord(source, kFirstFatRecord + k, copies[k]);
    if (chosen < 0 && read[k] && isFat(copies[k])) chosen = k;
  }
  if (chosen < 0) return found;
  const std::vector<uint8_t> directory =
      readTwoDRecords(source, systemRecord(1), kDirectoryRecords);
  int32_t entries = 0;
  for (int32_t index = 0; index < kDirectoryEntries; ++index) {
    const uint8_t* const entry = directory.data() + index * kEntrySize;
    // Entries after the first 0xFF are neither checked nor counted, as entries() does not list
    // them either.
    if (entry[0] == kEndOfDirectory) break;
    if (entry[0] == kDeletedEntry) continue;
    // One live entry that fails rejects the whole image, however many good ones came before it.
    if (!hasPrintableName(entry) || entry[kClusterOffset] >= kClusters) return found;
    ++entries;
  }
  found.found = true;
  found.copy = chosen;
  found.entries = entries;
  for (int32_t k = 0; k < kFatCopies; ++k) {
    // The bytes from 0xA0 on hold other data: only the clusters' count.
    if (k != chosen && (!read[k] || std::memcmp(copies[k], copies[chosen], kClusters) != 0)) {
      found.differing.push_back(k);
    }
  }
  return found;
}

Bid N88FileSystem::bid(d88::DiskSource& source) {
  const Survey found = survey(source);
  Bid bid;
  if (!found.found) return bid;
  // Two entries and three equal copies give 40 + 2 + 5 = 47; the score cannot pass 40 + 20 + 5 =
  // 65.
  bid.score = 40 + std::min<int32_t>(found.entries, 20) + (found.differing.empty() ? 5 : 0);
  bid.reason = "N88-BASIC FAT and directory, " + std::to_string(found.entries) + " entries";
  if (!found.differing.empty()) bid.reason += ", FAT copies differ";
  return bid;
}

// The volume returned belongs to this object, and the next successful load() refills it, so a
// caller must not keep using what it read through the old pointer as if it were the old disk.
const Volume* N88FileSystem::load(d88::DiskSource& source) {
  const Survey found = survey(source);
  if (!found.found) return nullptr;
  volume_.load(source, found);
  return &volume_;
}

void N88Volume::load(d88::DiskSource& source, const Survey& survey) {
  survey_ = survey;
  TwoDVolume::load(source);
}

const uint8_t* N88Volume::fat() const {
  return recordBytes(systemRecord(kFirstFatRecord + survey_.copy));
}

// The disk has one directory, so asking for the contents of an entry gives an empty list and still
// succeeds.
bool N88Volume::entries(const Entry* directory, std::vector<Entry>* entries) const {
  entries->clear();
  if (directory != nullptr) return true;
  const uint8_t* const table = recordBytes(systemRecord(1));
  for (int32_t index = 0; index < kDirectoryEntries; ++index) {
    const uint8_t* const entry = table + index * kEntrySize;
    if (entry[0] == kEndOfDirectory) break;
    if (entry[0] == kDeletedEntry) continue;
    Entry decoded = decodeEntry(entry);
    // The size counts the whole records of the chain, the length what fileBytes() leaves after its
    // cut: a 12-byte program in one record has size 256 and length 12. fileBytes() relies on the
    // start cluster and attributes that decodeEntry() has already set.
    FileBytes records;
    chain(decoded.startCluster, &records);
    decoded.size = records.size();
    FileBytes written;
    fileBytes(decoded, &written);
    decoded.length = written.size();
    entries->push_back(std::move(decoded));
  }
  return true;
}

// Follows the FAT from `start` and gathers records as it goes. What was gathered before a break
// stays in `bytes`, so a damaged file still yields its readable beginning.
void N88Volume::chain(uint32_t start, FileBytes* bytes) const {
  bytes->pieces.clear();
  bytes->broken = false;
  const ChainEnd end = walkChain(
      fat(), start, [](uint32_t cluster) { return cluster < kClusters; },
      [](uint8_t value) {
        // A free or reserved cluster is not a file's: the chain is broken
        // there.
        if (value == kFree || value == kReserved) return ClusterLink{};
        // The mark carries the count of records used: 0xC1 gives 1, 0xC3 gives 3 and 0xC8 gives 8.
        if (isEndMark(value)) return ClusterLink{ClusterLink::kLast, 0, value - kFirstEndMark + 1};
        return ClusterLink{ClusterLink::kNext, value, kRecordsPerCluster};
      },
      [&](uint32_t cluster, int32_t records) {
        // Cluster 20 starts at logical record 160; with the mark 0xC3 it adds 3 * 256 = 768 bytes.
        bytes->append(recordBytes(static_cast<int32_t>(cluster) * kRecordsPerCluster),
                      static_cast<size_t>(records) * kTwoDRecordSize);
        return true;
      });
  // A cluster off the disk, passed before, or not a file's breaks the chain.
  bytes->broken = end != ChainEnd::kLast;
}

void N88Volume::fileBytes(const Entry& entry, FileBytes* bytes) const {
  chain(entry.startCluster, bytes);
  // A broken chain is left uncut, as its end mark may lie in the part that was lost. A binary file
  // has no end mark to look for; with the BASIC bit also set it is treated as a program, as in
  // decodeEntry().
  if (bytes->broken || (entry.attributes & kAttributeBinary &&
                        !(entry.attributes & kAttributeBasic))) {
    return;
  }
  // The content marks its own end: the program's last link, or a text's
  // first 0x1A. The records are joined to be read through.
  const std::vector<uint8_t> joined = bytes->joined();
  size_t length = joined.size();
  if (entry.attributes & kAttributeBasic) {
    const std::optional<size_t> end = programLength(joined.data(), joined.size());
    // Broken links: the records are written whole, and the file is damaged.
    if (!end) {
      bytes->broken = true;
      return;
    }
    length = *end;
  } else {
    // Without a 0x1A the search stops at the end, and the text keeps its whole records.
    const auto end = std::find(joined.begin(), joined.end(), kTextEnd);
    length = static_cast<size_t>(end - joined.begin());
  }
  keepFirst(length, bytes);
}

std::vector<MissingSystemSector> N88Volume::missingSystemSectors() const {
  std::vector<MissingSystemSector> missing;
  for (int32_t record = 1; record <= kDirectoryRecords; ++record) {
    if (!recordLoaded(systemRecord(record))) {
      missing.push_back({{kSystemSlot, record}, SystemRecord::kDirectory, ""});
    }
  }
  // Reports the FAT copy in use; trouble with the other two shows up in differingSystemCopies().
  const int32_t fatRecord = kFirstFatRecord + survey_.copy;
  if (!recordLoaded(systemRecord(fatRecord))) {
    // N88-BASIC calls its table FAT too.
    missing.push_back({{kSystemSlot, fatRecord}, SystemRecord::kAllocationTable, "FAT"});
  }
  return missing;
}

std::vector<SectorPlace> N88Volume::differingSystemCopies() const {
  std::vector<SectorPlace> differing;
  for (const int32_t copy : survey_.differing) {
    // Copy numbers start at 0, so copy 2 is record 16.
    differing.push_back({kSystemSlot, kFirstFatRecord + copy});
  }
  return differing;
}

std::vector<std::pair<std::string, int64_t>> N88Volume::diskFields() const {
  const uint8_t* const id = recordBytes(systemRecord(kIdRecord));
  return {{"diskAttribute", id[0]}};
}

}  // namespace n88
}  // namespace d88fs
