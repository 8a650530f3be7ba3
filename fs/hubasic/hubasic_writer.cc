/*
 * Changes a disk in place through pointers to its records, indexed from 0 in slot order, with the
 * FAT as one of them. Both ways of writing a file first settle size, entry and room, and return
 * with the disk untouched if one fails. Only then do they free the old chain, copy the data, link
 * the clusters in the FAT and fill in the entry. Lookup, listing and removal walk the same
 * directory, and whatever frees clusters takes them from one chain walk that stops on damaged
 * links.
 */
#include "fs/hubasic/hubasic_writer.h"

#include <algorithm>
#include <cstring>

#include "d88/d88_format.h"
#include "fs/hubasic/hubasic_entry.h"
#include "fs/two_d.h"
#include "fs/two_d_writing.h"

namespace d88fs {
namespace hubasic {

namespace {

// Record indices are slot * 16 + record - 1, so slot 0 record 15 is 14 and slot 1 record 1 is 16.
constexpr int32_t kFatRecord = 14;        // slot 0 record 15
constexpr int32_t kDirectoryRecord = 16;  // slot 1 record 1
constexpr int32_t kEntries = 128;
constexpr int32_t kFirstCluster = 2;
constexpr int32_t kLastCluster = 79;
constexpr int32_t kClusterRecords = 16;
// The entry's size field has 16 bits.
constexpr int64_t kMostBytes = 0xFFFF;

uint8_t bcd(int value) { return static_cast<uint8_t>((value / 10 % 10) << 4 | value % 10); }

// The weekday of a Gregorian date, 0 for Sunday.
int weekday(int year, int month, int day) {
  // 1989-04-07 gives 1989 + 497 - 19 + 4 + 5 + 7 = 2483, and 2483 % 7 = 5, a Friday.
  static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so a leap day shifts only the dates after it.
  if (month < 3) --year;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

// The five BCD bytes of `time`; a time of no calendar day as zeros.
void storeDate(const StoredTime& time, uint8_t* bytes) {
  std::memset(bytes, 0, 5);
  // The month is tested first, as it goes on to daysInMonth and indexes the weekday table.
  if (time.month < 1 || time.month > 12 || time.day < 1 ||
      time.day > daysInMonth(time.year, time.month) || time.year < 0) {
    return;
  }
  bytes[0] = bcd(time.year % 100);
  // Month in the high nibble, weekday in the low one: a Friday in April is 0x45.
  bytes[1] = static_cast<uint8_t>(time.month << 4 | weekday(time.year, time.month, time.day));
  bytes[2] = bcd(time.day);
  bytes[3] = bcd(time.hour);
  bytes[4] = bcd(time.minute);
}

uint8_t modeOf(FileKind kind) {
  switch (kind) {
    case FileKind::kAscii:
      return kModeAscii;
    case FileKind::kBasic:
      return kModeBasic;
    case FileKind::kBinary:
      break;
  }
  return kModeBinary;
}

}  // namespace

// The writer keeps pointers to the records and not the image itself, so the image must outlive it.
std::unique_ptr<HuBasicWriter> HuBasicWriter::open(HeldImage& image) {
  std::unique_ptr<HuBasicWriter> writer(new HuBasicWriter());
  if (!twoDRecords(image, &writer->records_)) return nullptr;
  writer->fat_ = writer->records_[kFatRecord];
  return writer;
}

uint8_t* HuBasicWriter::entry(int32_t index) const {
  // Eight entries fill a record: index 19 is the fourth entry of records_[18]. The index isn't
  // checked and must be 0 to 127.
  return records_[static_cast<size_t>(kDirectoryRecord + index / 8)] + (index % 8) * kEntrySize;
}

int32_t HuBasicWriter::find(const std::string& name) const {
  uint8_t stored[kNameSize + kExtensionSize];
  // The name is put in its stored form, so one memcmp covers name and extension together, and case
  // counts.
  storeTwoDName(name, stored, kNameSize, stored + kNameSize, kExtensionSize);
  for (int32_t i = 0; i < kEntries; ++i) {
    const uint8_t* const e = entry(i);
    // This test has to precede the directory one: 0xFF has all bits set and would pass for a
    // subdirectory, and the scan would run past the end.
    if (e[kModeOffset] == kEndOfDirectory) break;
    if (e[kModeOffset] == kDeletedEntry || (e[kModeOffset] & kModeDirectory) != 0) continue;
    if (std::memcmp(e + kNameOffset, stored, sizeof stored) == 0) return i;
  }
  return -1;
}

std::vector<int32_t> HuBasicWriter::chain(int32_t start) const {
  std::vector<int32_t> clusters;
  // The range is tested before fat_ is indexed, so a wild start gives an empty chain. Links 10 to
  // 11 and back to 10 give {10, 11}; a 0x00 link ends the walk with its cluster included.
  for (int32_t c = start; c >= kFirstCluster && c <= kLastCluster &&
                          std::find(clusters.begin(), clusters.end(), c) == clusters.end();
       c = fat_[c]) {
    clusters.push_back(c);
    if (fat_[c] >= 0x80) break;
  }
  return clusters;
}

bool HuBasicWriter::diskName(const std::string& hostName, bool shorten, std::string* name) const {
  return fitTwoDName(hostName, kNameSize, kExtensionSize, false, shorten, name);
}

std::vector<std::string> HuBasicWriter::names() const {
  std::vector<std::string> found;
  for (int32_t i = 0; i < kEntries; ++i) {
    const uint8_t* const e = entry(i);
    // Subdirectories and the boot program, which has no entry here, are left out.
    if (e[kModeOffset] == kEndOfDirectory) break;
    if (e[kModeOffset] == kDeletedEntry || (e[kModeOffset] & kModeDirectory) != 0) continue;
    found.push_back(decodeEntry(e, false).name);
  }
  return found;
}

Removal HuBasicWriter::remove(const std::string& path) {
  const int32_t index = find(path);
  if (index < 0) return Removal::kMissing;
  // The whole chain is collected before the first byte is cleared; clearing while following would
  // lose the links. The data records stay as they are.
  for (const int32_t c : chain(d88::readLe16(entry(index) + kStartOffset))) fat_[c] = 0x00;
  entry(index)[kModeOffset] = kDeletedEntry;
  return Removal::kRemoved;
}

WriteOutcome HuBasicWriter::writeBoot(const NewFile& file) {
  WriteOutcome outcome;
  if (static_cast<int64_t>(file.bytes.size()) > kMostBytes) {
    outcome.result = WriteOutcome::Result::kTooLarge;
    outcome.mostBytes = kMostBytes;
    return outcome;
  }
  uint8_t* const boot = records_[0];
  const bool hadBoot = boot[kModeOffset] == kModeBinary &&
                       std::memcmp(boot + kExtensionOffset, "Sys", kExtensionSize) == 0;
  std::vector<int32_t> released;
  if (hadBoot) {
    // A boot entry's start is a record, so 960 means cluster 60.
    released = chain(d88::readLe16(boot + kStartOffset) / kClusterRecords);
  }
  // The old boot program's clusters count as free, so its successor can take their place.
  const auto isFree = [&](int32_t c) {
    return fat_[c] == 0x00 || std::find(released.begin(), released.end(), c) != released.end();
  };
  // An empty program still takes one record, filled with zeros.
  const int32_t records =
      std::max<int32_t>(1, static_cast<int32_t>((file.bytes.size() + kTwoDRecordSize - 1) / kTwoDRecordSize));
  const int32_t needed = (records + kClusterRecords - 1) / kClusterRecords;
  // The IPL reads consecutive records: the first run of free clusters.
  int32_t first = -1;
  int64_t freeClusters = 0;
  for (int32_t c = kFirstCluster, run = 0; c <= kLastCluster; ++c) {
    freeClusters += isFree(c);
    run = isFree(c) ? run + 1 : 0;
    // With two clusters needed and 5 and 6 free, the run reaches 2 at c = 6 and first becomes 5.
    // The loop goes on after a hit to finish the free count.
    if (run == needed && first < 0) first = c - needed + 1;
  }
  if (first < 0) {
    outcome.result = WriteOutcome::Result::kNoRoom;
    outcome.neededBytes = int64_t{needed} * kClusterRecords * kTwoDRecordSize;
    outcome.freeBytes = freeClusters * kClusterRecords * kTwoDRecordSize;
    return outcome;
  }
  // Freed before the new links are set, because the new run may overlap the old chain.
  for (const int32_t c : released) fat_[c] = 0x00;
  for (int32_t r = 0; r < records; ++r) {
    uint8_t* const record = records_[static_cast<size_t>(first * kClusterRecords + r)];
    const size_t at = static_cast<size_t>(r) * kTwoDRecordSize;
    const size_t take = std::min(file.bytes.size() - std::min(at, file.bytes.size()),
                                 static_cast<size_t>(kTwoDRecordSize));
    std::memcpy(record, file.bytes.data() + at, take);
    std::memset(record + take, 0, static_cast<size_t>(kTwoDRecordSize) - take);
  }
  for (int32_t k = 0; k < needed; ++k) {
    const int32_t c = first + k;
    // 18 records need two clusters: the first links to the next, the second uses 2 and gets 0x81.
    const int32_t used = k + 1 < needed ? kClusterRecords : records - k * kClusterRecords;
    fat_[c] = k + 1 < needed ? static_cast<uint8_t>(c + 1) : static_cast<uint8_t>(0x80 | (used - 1));
  }
  std::memset(boot, 0, kEntrySize);
  boot[kModeOffset] = kModeBinary;
  storeTwoDName(file.name, boot + kNameOffset, kNameSize, boot + kExtensionOffset, kExtensionSize);
  // Replaces whatever extension the name brought, as a boot entry is recognized by "Sys".
  std::memcpy(boot + kExtensionOffset, "Sys", kExtensionSize);
  boot[kPasswordOffset] = kNoPassword;
  d88::writeLe16(boot + kSizeOffset, static_cast<uint16_t>(file.bytes.size()));
  d88::writeLe16(boot + kLoadAddressOffset, file.load.value_or(0));
  d88::writeLe16(boot + kExecAddressOffset, file.exec.value_or(0));
  storeDate(file.time, boot + kDateOffset);
  // Stored as a record, unlike a directory entry's start, which is a cluster.
  d88::writeLe16(boot + kStartOffset, static_cast<uint16_t>(first * kClusterRecords));
  return outcome;
}

WriteOutcome HuBasicWriter::write(const NewFile& file, bool keepExisting) {
  WriteOutcome outcome;
  if (static_cast<int64_t>(file.bytes.size()) > kMostBytes) {
    outcome.result = WriteOutcome::Result::kTooLarge;
    outcome.mostBytes = kMostBytes;
    return outcome;
  }
  int32_t index = find(file.name);
  const bool replacing = index >= 0;
  if (replacing && keepExisting) {
    outcome.result = WriteOutcome::Result::kKept;
    return outcome;
  }
  std::vector<int32_t> released;
  if (replacing) {
    released = chain(d88::readLe16(entry(index) + kStartOffset));
  } else {
    // A new file takes the first deleted or unused entry; a replaced one keeps its own.
    for (int32_t i = 0; i < kEntries && index < 0; ++i) {
      const uint8_t mode = entry(i)[kModeOffset];
      if (mode == kEndOfDirectory || mode == kDeletedEntry) index = i;
    }
    if (index < 0) {
      outcome.result = WriteOutcome::Result::kNoEntry;
      return outcome;
    }
  }
  const int32_t records = static_cast<int32_t>((file.bytes.size() + kTwoDRecordSize - 1) / kTwoDRecordSize);
  std::vector<int32_t> clusters;
  int64_t freeClusters = 0;
  // Tests the FAT alone; the replaced file's clusters go to chooseClusters separately.
  const auto isFree = [this](int32_t c) { return fat_[c] == 0x00; };
  if (!chooseClusters(records, kClusterRecords, kFirstCluster, kLastCluster, isFree, released,
                      &clusters, &freeClusters)) {
    outcome.result = WriteOutcome::Result::kNoRoom;
    outcome.neededBytes = int64_t{kClusterRecords} * kTwoDRecordSize *
                          std::max<int32_t>(1, (records + kClusterRecords - 1) / kClusterRecords);
    // Even an empty file occupies one cluster.
    outcome.freeBytes = freeClusters * kClusterRecords * kTwoDRecordSize;
    return outcome;
  }
  outcome.result = replacing ? WriteOutcome::Result::kReplaced : WriteOutcome::Result::kWritten;
  // Must come before the loop below, which may link some of these clusters again.
  for (const int32_t c : released) fat_[c] = 0x00;
  size_t at = 0;
  for (size_t k = 0; k < clusters.size(); ++k) {
    const int32_t c = clusters[k];
    const bool last = k + 1 == clusters.size();
    int32_t used = 0;
    // The used == 0 case gives an empty file one zeroed record and the FAT byte 0x80. For 5000
    // bytes, the first cluster takes 16 records and the second 4, ending in 0x83.
    for (int32_t r = 0; r < kClusterRecords && (at < file.bytes.size() || used == 0); ++r, ++used) {
      uint8_t* const record = records_[static_cast<size_t>(c * kClusterRecords + r)];
      const size_t take = std::min(file.bytes.size() - at, static_cast<size_t>(kTwoDRecordSize));
      std::memcpy(record, file.bytes.data() + at, take);
      std::memset(record + take, 0, static_cast<size_t>(kTwoDRecordSize) - take);
      at += take;
    }
    fat_[c] = last ? static_cast<uint8_t>(0x80 | (used - 1)) : static_cast<uint8_t>(clusters[k + 1]);
  }
  uint8_t* const e = entry(index);
  std::memset(e, 0, kEntrySize);
  e[kModeOffset] = modeOf(file.kind);
  storeTwoDName(file.name, e + kNameOffset, kNameSize, e + kExtensionOffset, kExtensionSize);
  e[kPasswordOffset] = kNoPassword;
  // An ASCII file ends at its 0x1A, and the X1 stores its size as 0.
  const bool endsItself = file.kind == FileKind::kAscii &&
                          std::find(file.bytes.begin(), file.bytes.end(), 0x1A) != file.bytes.end();
  // Without a 0x1A the size has to be stored: at size 0 a reader would run on through the zeros
  // that pad the last record.
  d88::writeLe16(e + kSizeOffset, endsItself ? 0 : static_cast<uint16_t>(file.bytes.size()));
  d88::writeLe16(e + kLoadAddressOffset, file.load.value_or(0));
  d88::writeLe16(e + kExecAddressOffset, file.exec.value_or(0));
  storeDate(file.time, e + kDateOffset);
  d88::writeLe16(e + kStartOffset, static_cast<uint16_t>(clusters.front()));
  return outcome;
}

}  // namespace hubasic
}  // namespace d88fs
