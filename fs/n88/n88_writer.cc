/*
 * Edits the directory and FAT of an N88-BASIC disk in place, through pointers to the records of a
 * held image. open gathers the pointers, find and chain locate a file's entry and clusters, and
 * write and remove change them, using setFat so that the FAT copies stay alike. write settles each
 * reason for refusal before it changes a byte, so a refused file leaves the disk as it was.
 */
#include "fs/n88/n88_writer.h"

#include <algorithm>
#include <cstring>

#include "fs/n88/n88_entry.h"
#include "fs/n88/n88_file_system.h"
#include "fs/two_d.h"
#include "fs/two_d_writing.h"

namespace d88fs {
namespace n88 {

namespace {

constexpr int32_t kSystemRecord = 37 * kTwoDRecordsPerTrack;  // slot 37 record 1
constexpr int32_t kFirstFatRecord = kSystemRecord + 13;       // records 14 to 16
constexpr int32_t kFatCopies = 3;
// Twelve records of 16 entries; the record after them is the ID record.
constexpr int32_t kEntries = 192;
constexpr int32_t kClusterRecords = 8;
constexpr uint8_t kFree = 0xFF;

uint8_t attributeOf(FileKind kind) {
  switch (kind) {
    case FileKind::kAscii:
      return 0x00;
    case FileKind::kBasic:
      return kAttributeBasic;
    case FileKind::kBinary:
      break;
  }
  return kAttributeBinary;
}

}  // namespace

std::unique_ptr<N88Writer> N88Writer::open(HeldImage& image) {
  std::unique_ptr<N88Writer> writer(new N88Writer());
  if (!twoDRecords(image, &writer->records_)) return nullptr;
  // FAT lookups read this first copy only, record 14 of slot 37 at index 605. The pointers lead
  // into `image`, so its storage must stay in place while the writer is used.
  writer->fat_ = writer->records_[kFirstFatRecord];
  return writer;
}

// Entry 20, for example, is the fifth entry of the second directory record.
uint8_t* N88Writer::entry(int32_t index) const {
  return records_[static_cast<size_t>(kSystemRecord + index / 16)] + (index % 16) * kEntrySize;
}

// Packs the name into padded fields and compares both at once, which needs the extension field to
// follow the name field directly. The match is byte for byte, so callers pass names in the form
// diskName gives.
int32_t N88Writer::find(const std::string& name) const {
  uint8_t stored[kNameSize + kExtensionSize];
  storeTwoDName(name, stored, kNameSize, stored + kNameSize, kExtensionSize);
  for (int32_t i = 0; i < kEntries; ++i) {
    const uint8_t* const e = entry(i);
    if (e[0] == kEndOfDirectory) break;
    if (e[0] == kDeletedEntry) continue;
    if (std::memcmp(e + kNameOffset, stored, sizeof stored) == 0) return i;
  }
  return -1;
}

std::vector<int32_t> N88Writer::chain(int32_t start) const {
  std::vector<int32_t> clusters;
  // The search through the clusters already listed stops a chain that loops: 4 -> 5 -> 4 gives {4,
  // 5} instead of running forever.
  for (int32_t c = start; c >= 0 && c < kClusters &&
                          std::find(clusters.begin(), clusters.end(), c) == clusters.end();
       c = fat_[c]) {
    // A byte from 160 up that is no end mark, such as 0xFF or 0xFE, stops the walk before its
    // cluster is listed, so a damaged chain cannot release a system cluster marked 0xFE.
    if (fat_[c] >= kClusters && (fat_[c] < 0xC1 || fat_[c] > 0xC8)) break;
    clusters.push_back(c);
    if (fat_[c] >= 0xC1) break;
  }
  return clusters;
}

void N88Writer::setFat(int32_t cluster, uint8_t value) {
  for (int32_t copy = 0; copy < kFatCopies; ++copy) {
    records_[static_cast<size_t>(kFirstFatRecord + copy)][cluster] = value;
  }
}

bool N88Writer::diskName(const std::string& hostName, bool shorten, std::string* name) const {
  return fitTwoDName(hostName, kNameSize, kExtensionSize, true, shorten, name);
}

std::vector<std::string> N88Writer::names() const {
  std::vector<std::string> found;
  for (int32_t i = 0; i < kEntries; ++i) {
    const uint8_t* const e = entry(i);
    if (e[0] == kEndOfDirectory) break;
    if (e[0] != kDeletedEntry) found.push_back(decodeEntry(e).name);
  }
  return found;
}

Removal N88Writer::remove(const std::string& path) {
  const int32_t index = find(path);
  if (index < 0) return Removal::kMissing;
  // chain returns its full list before the first setFat, since freeing a cluster wipes the link to
  // the next. The file's records keep their contents.
  for (const int32_t c : chain(entry(index)[kClusterOffset])) setFat(c, kFree);
  entry(index)[0] = kDeletedEntry;
  return Removal::kRemoved;
}

WriteOutcome N88Writer::write(const NewFile& file, bool keepExisting) {
  WriteOutcome outcome;
  int32_t index = find(file.name);
  const bool replacing = index >= 0;
  if (replacing && keepExisting) {
    outcome.result = WriteOutcome::Result::kKept;
    return outcome;
  }
  std::vector<int32_t> released;
  if (replacing) {
    released = chain(entry(index)[kClusterOffset]);
  } else {
    // Takes the lowest entry that is deleted or an end mark, so gaps are filled before the
    // directory grows.
    for (int32_t i = 0; i < kEntries && index < 0; ++i) {
      const uint8_t first = entry(i)[0];
      if (first == kEndOfDirectory || first == kDeletedEntry) index = i;
    }
    if (index < 0) {
      outcome.result = WriteOutcome::Result::kNoEntry;
      return outcome;
    }
  }
  const int32_t records =
      static_cast<int32_t>((file.bytes.size() + kTwoDRecordSize - 1) / kTwoDRecordSize);
  std::vector<int32_t> clusters;
  int64_t freeClusters = 0;
  const auto isFree = [this](int32_t c) { return fat_[c] == kFree; };
  // No exception is made for the system track: its clusters stay out because their FAT bytes are
  // not kFree.
  if (!chooseClusters(records, kClusterRecords, 0, kClusters - 1, isFree, released, &clusters,
                      &freeClusters)) {
    outcome.result = WriteOutcome::Result::kNoRoom;
    // Whole clusters are counted: 2049 bytes take 9 records, so 2 clusters or 4096 bytes. The free
    // figure includes the clusters a replaced file would give back.
    outcome.neededBytes = int64_t{kClusterRecords} * kTwoDRecordSize *
                          std::max<int32_t>(1, (records + kClusterRecords - 1) / kClusterRecords);
    outcome.freeBytes = freeClusters * kClusterRecords * kTwoDRecordSize;
    return outcome;
  }
  outcome.result = replacing ? WriteOutcome::Result::kReplaced : WriteOutcome::Result::kWritten;
  // Must come before the new links are set, as the new chain may reuse these clusters and would be
  // wiped by a later release.
  for (const int32_t c : released) setFat(c, kFree);
  size_t at = 0;
  for (size_t k = 0; k < clusters.size(); ++k) {
    const int32_t c = clusters[k];
    int32_t used = 0;
    // `used == 0` gives an empty file one record of zeros. A file of 600 bytes uses three records,
    // the last holding 88 bytes and 168 zeros, and its FAT byte becomes 0xC3.
    for (int32_t r = 0; r < kClusterRecords && (at < file.bytes.size() || used == 0); ++r, ++used) {
      uint8_t* const record = records_[static_cast<size_t>(c * kClusterRecords + r)];
      const size_t take = std::min(file.bytes.size() - at, static_cast<size_t>(kTwoDRecordSize));
      std::memcpy(record, file.bytes.data() + at, take);
      std::memset(record + take, 0, static_cast<size_t>(kTwoDRecordSize) - take);
      at += take;
    }
    setFat(c, k + 1 == clusters.size() ? static_cast<uint8_t>(0xC0 + used)
                                       : static_cast<uint8_t>(clusters[k + 1]));
  }
  uint8_t* const e = entry(index);
  // Clears what the slot's former file left; bytes not set below stay 0xFF.
  std::memset(e, 0xFF, kEntrySize);
  storeTwoDName(file.name, e + kNameOffset, kNameSize, e + kExtensionOffset, kExtensionSize);
  e[kAttributeOffset] = attributeOf(file.kind);
  e[kClusterOffset] = static_cast<uint8_t>(clusters.front());
  return outcome;
}

}  // namespace n88
}  // namespace d88fs
