#include "fs/fbasic/fbasic_file_system.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "fs/fbasic/fbasic_entry.h"
#include "fs/fbasic/machine_code.h"
#include "fs/two_d.h"

namespace d88fs {
namespace fbasic {

namespace {

constexpr int32_t kSystemSlot = 2;
constexpr int32_t kFirstDataSlot = 4;
constexpr int32_t kRecordsPerCluster = 8;
// Logical records (from 0): the ID record is slot 0 record 3.
constexpr int32_t kIdRecord = 2;
// Records of the system track, from 1.
constexpr int32_t kFatRecord = 1;
constexpr int32_t kFirstDirectoryRecord = 4;
constexpr int32_t kLastDirectoryRecord = 16;
constexpr int32_t kDirectoryRecords = kLastDirectoryRecord - kFirstDirectoryRecord + 1;
constexpr int32_t kDirectoryEntries = kDirectoryRecords * kTwoDRecordSize / kEntrySize;
// The FAT's byte of cluster 0; bytes 1 to 4 before it are 0xFF.
constexpr int32_t kFirstClusterByte = 5;

constexpr uint8_t kFree = 0xFF;
constexpr uint8_t kFirstEndMark = 0xC0;
constexpr uint8_t kLastEndMark = 0xC7;
constexpr uint8_t kTextEnd = 0x1A;

bool isEndMark(uint8_t value) { return value >= kFirstEndMark && value <= kLastEndMark; }

// The logical record (from 0) of record `record` (from 1) of the system
// track.
int32_t systemRecord(int32_t record) {
  return kSystemSlot * kTwoDRecordsPerTrack + record - 1;
}

// Whether the FAT record `fat` (256 bytes) passes: bytes 1 to 4 0xFF, each
// cluster's byte free, an end mark or a cluster. Byte 0 is 00 or, on a
// disk never written, E5: either serves.
bool isFat(const uint8_t* fat) {
  for (int32_t k = 1; k < kFirstClusterByte; ++k) {
    if (fat[k] != 0xFF) return false;
  }
  for (int32_t cluster = 0; cluster < kClusters; ++cluster) {
    const uint8_t value = fat[kFirstClusterByte + cluster];
    if (value != kFree && !isEndMark(value) && value >= kClusters) return false;
  }
  return true;
}

}  // namespace

Survey survey(d88::DiskSource& source) {
  Survey found;
  if (!isTwoDImage(source)) return found;
  uint8_t id[kTwoDRecordSize];
  if (!readTwoDRecord(source, kIdRecord, id) || std::memcmp(id, "S  ", 3) != 0) return found;
  if (!holdsTwoDTrack(source, kSystemSlot)) return found;
  uint8_t fat[kTwoDRecordSize];
  if (!readTwoDRecord(source, systemRecord(kFatRecord), fat) || !isFat(fat)) return found;
  const std::vector<uint8_t> directory =
      readTwoDRecords(source, systemRecord(kFirstDirectoryRecord), kDirectoryRecords);
  int32_t entries = 0;
  for (int32_t index = 0; index < kDirectoryEntries; ++index) {
    const uint8_t* const entry = directory.data() + index * kEntrySize;
    if (entry[0] == kEndOfDirectory) break;
    if (entry[0] == kDeletedEntry) continue;
    if (!hasPrintableName(entry) || entry[kClusterOffset] >= kClusters) return found;
    ++entries;
  }
  found.found = true;
  found.entries = entries;
  return found;
}

Bid FBasicFileSystem::bid(d88::DiskSource& source) {
  const Survey found = survey(source);
  Bid bid;
  if (!found.found) return bid;
  bid.score = 10 + std::min<int32_t>(found.entries, 8);
  bid.reason = "F-BASIC ID record, FAT and directory, " + std::to_string(found.entries) +
               " entries";
  return bid;
}

const Volume* FBasicFileSystem::load(d88::DiskSource& source) {
  const Survey found = survey(source);
  if (!found.found) return nullptr;
  volume_.load(source);
  return &volume_;
}

bool FBasicVolume::entries(const Entry* directory, std::vector<Entry>* entries) const {
  entries->clear();
  if (directory != nullptr) return true;
  const uint8_t* const table = recordBytes(systemRecord(kFirstDirectoryRecord));
  for (int32_t index = 0; index < kDirectoryEntries; ++index) {
    const uint8_t* const entry = table + index * kEntrySize;
    if (entry[0] == kEndOfDirectory) break;
    if (entry[0] == kDeletedEntry) continue;
    Entry decoded = decodeEntry(entry);
    FileBytes records;
    chain(decoded.startCluster, &records);
    decoded.size = records.size();
    if (!records.broken && !isAscii(entry) && entry[kTypeOffset] == kTypeMachineCode) {
      const std::vector<uint8_t> joined = records.joined();
      const std::optional<MachineCode> code =
          machineCode(joined.data(), joined.size(), kTwoDRecordSize);
      if (code) {
        // Before the cluster, which stays last as on the other disks.
        decoded.fields.insert(
            decoded.fields.end() - 1,
            {{"loadAddress", AddressValue{code->loadAddress}},
             {"execAddress", AddressValue{code->execAddress}},
             {"dataLength", IntegerValue{code->dataLength}}});
      }
    }
    FileBytes written;
    fileBytes(decoded, &written);
    decoded.length = written.size();
    entries->push_back(std::move(decoded));
  }
  return true;
}

void FBasicVolume::chain(uint32_t start, FileBytes* bytes) const {
  bytes->pieces.clear();
  bytes->broken = false;
  const uint8_t* const fat = recordBytes(systemRecord(kFatRecord)) + kFirstClusterByte;
  const ChainEnd end = walkChain(
      fat, start, [](uint32_t cluster) { return cluster < kClusters; },
      [](uint8_t value) {
        // A free cluster is not a file's: the chain is broken there.
        if (value == kFree) return ClusterLink{};
        if (isEndMark(value)) {
          return ClusterLink{ClusterLink::kLast, 0, (value & 0x07) + 1};
        }
        return ClusterLink{ClusterLink::kNext, value, kRecordsPerCluster};
      },
      [&](uint32_t cluster, int32_t records) {
        const int32_t first =
            kFirstDataSlot * kTwoDRecordsPerTrack + static_cast<int32_t>(cluster) * kRecordsPerCluster;
        bytes->append(recordBytes(first), static_cast<size_t>(records) * kTwoDRecordSize);
        return true;
      });
  // A cluster off the disk, passed before, or free breaks the chain.
  bytes->broken = end != ChainEnd::kLast;
}

void FBasicVolume::fileBytes(const Entry& entry, FileBytes* bytes) const {
  chain(entry.startCluster, bytes);
  if (bytes->broken) return;
  const bool ascii = entry.textForm.kind == TextForm::Kind::kAscii;
  if (!ascii && entry.attributes != kTypeMachineCode) return;
  // The content marks its own end: a text's first 0x1A, or a machine-code
  // file's trailer. The records are joined to be read through.
  const std::vector<uint8_t> joined = bytes->joined();
  size_t length = joined.size();
  if (ascii) {
    length = static_cast<size_t>(std::find(joined.begin(), joined.end(), kTextEnd) -
                                 joined.begin());
  } else {
    const std::optional<MachineCode> code =
        machineCode(joined.data(), joined.size(), kTwoDRecordSize);
    // The header or trailer out of place: every record is written, and the
    // file is damaged.
    if (!code) {
      bytes->broken = true;
      return;
    }
    length = code->fileLength;
  }
  keepFirst(length, bytes);
}

std::vector<MissingSystemSector> FBasicVolume::missingSystemSectors() const {
  std::vector<MissingSystemSector> missing;
  if (!recordLoaded(systemRecord(kFatRecord))) {
    // F-BASIC calls its table FAT too.
    missing.push_back({{kSystemSlot, kFatRecord}, SystemRecord::kAllocationTable, "FAT"});
  }
  for (int32_t record = kFirstDirectoryRecord; record <= kLastDirectoryRecord; ++record) {
    if (!recordLoaded(systemRecord(record))) {
      missing.push_back({{kSystemSlot, record}, SystemRecord::kDirectory, ""});
    }
  }
  return missing;
}

}  // namespace fbasic
}  // namespace d88fs
