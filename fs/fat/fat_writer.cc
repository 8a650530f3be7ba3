/*
 * Edits a FAT12 volume in place inside a held disk image. open() gathers one pointer per logical
 * sector, and the other methods read and write through those pointers, so a change is in the image
 * at once and the image must stay in place while the writer is used. Paths are resolved from the
 * root into lists of pointers to directory slots, and space is handed out through the FAT. write
 * and makeDirectory count free clusters before they take some, because the allocating helpers do
 * not report a full disk themselves.
 */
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

// Written as the link of a chain's last cluster. When reading, chain() stops at any value that is
// no data cluster, not just at this one.
constexpr uint16_t kEndOfChain = 0xFFF;

// How deep names() walks below the root: as deep as d88unpack -r does.
constexpr int kMostDepth = 16;

// The FAT date and time of `time`; a time before 1980 (which FAT cannot
// hold) or of no calendar day as 1980-01-01 00:00.
void packTime(const StoredTime& time, uint16_t* date, uint16_t* clock) {
  // The order of the tests matters: daysInMonth is asked only once the month is known to be 1 to
  // 12. 2107 is the last year that fits the seven year bits, 2107 - 1980 = 127.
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

// Returns null when no boot sector parses or when a sector of the described volume is absent from
// the image. The rest of the class relies on this: sectors_ has an entry for each logical sector,
// so it is indexed without null checks.
std::unique_ptr<FatWriter> FatWriter::open(HeldImage& image) {
  std::unique_ptr<FatWriter> writer(new FatWriter());
  BootGeometry& g = writer->geometry_;
  bool found = false;
  // The record size is not known yet, so track 0, record 1 is tried at 128, 256, 512 and 1024
  // bytes; the first size whose bytes parse wins.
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

// One pointer per slot, used or not, in disk order. With 512-byte sectors there are 16 slots a
// sector, so slot 20 lies in the root's second sector at byte 4 * 32 = 128.
FatWriter::Entries FatWriter::rootDirectory() const {
  Entries entries;
  const int32_t perSector = geometry_.sectorSize / kDirectoryEntrySize;
  for (int32_t i = 0; i < geometry_.rootEntries; ++i) {
    entries.push_back(sectors_[static_cast<size_t>(geometry_.rootStart() + i / perSector)] +
                      (i % perSector) * kDirectoryEntrySize);
  }
  return entries;
}

// The slots follow the chain's order, so a cluster added to the chain puts its slots at the end of
// the list. makeDirectory and write count on that after growDirectory. A start that is no data
// cluster gives an empty list.
FatWriter::Entries FatWriter::clusterDirectory(int32_t start) const {
  Entries entries;
  const int32_t perSector = geometry_.sectorSize / kDirectoryEntrySize;
  for (const int32_t c : chain(start)) {
    for (int32_t s = 0; s < geometry_.sectorsPerCluster; ++s) {
      uint8_t* const sector = sectors_[static_cast<size_t>(firstSector(c) + s)];
      for (int32_t k = 0; k < perSector; ++k) entries.push_back(sector + k * kDirectoryEntrySize);
    }
  }
  return entries;
}

// Data clusters are numbered from 2. With dataStart() 14 and 2 sectors per cluster, cluster 5
// begins at sector 14 + 3 * 2 = 20.
int32_t FatWriter::firstSector(int32_t cluster) const {
  return geometry_.dataStart() + (cluster - 2) * geometry_.sectorsPerCluster;
}

// Index of the first slot holding `stored`, or -1. `directory` chooses whether only directories or
// only files match, so a caller that must know whether a name is taken at all asks twice. Labels
// and long-name entries never match.
int32_t FatWriter::findIn(const Entries& entries, const StoredName& stored, bool directory) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint8_t* const entry = entries[i];
    if (entry[0] == kEndOfDirectory) break;
    if (entry[0] == kDeletedEntry) continue;
    const uint8_t attributes = entry[kEntryAttributesOffset];
    if (attributes == kAttributeLongName || (attributes & kAttributeVolumeLabel) != 0) continue;
    if (((attributes & kAttributeDirectory) != 0) != directory) continue;
    if (std::memcmp(entry, stored.data(), stored.size()) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

// Walks `path` down from the root; an empty path is the root itself. *cluster is 0 for the root,
// which callers take to mean a directory that cannot grow. When it returns false, the outputs
// describe the level where the walk stopped.
bool FatWriter::directoryOf(const std::string& path, Entries* entries, int32_t* cluster) const {
  *entries = rootDirectory();
  *cluster = 0;
  size_t at = 0;
  while (at < path.size()) {
    const size_t slash = path.find('/', at);
    const std::string part = path.substr(at, slash == std::string::npos ? slash : slash - at);
    at = slash == std::string::npos ? path.size() : slash + 1;
    const int32_t index = findIn(*entries, storedName(part), true);
    if (index < 0) return false;
    *cluster = d88::readLe16((*entries)[static_cast<size_t>(index)] + kEntryStartClusterOffset);
    // Callers pass a nonzero *cluster on to growDirectory, which needs a chain of at least one
    // cluster; this check provides it.
    if (*cluster < 2 || *cluster > geometry_.clusterCount() + 1) return false;
    *entries = clusterDirectory(*cluster);
  }
  return true;
}

// A deleted slot before the end mark is reused first. -1 means the list is full, and the caller
// then grows the directory or gives up.
int32_t FatWriter::freeEntry(const Entries& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i][0] == kEndOfDirectory || entries[i][0] == kDeletedEntry) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// A FAT value of 0 marks a free cluster. The numbers run from 2 to clusterCount() + 1.
int64_t FatWriter::freeClusters() const {
  int64_t free = 0;
  for (int32_t c = 2; c <= geometry_.clusterCount() + 1; ++c) free += fatValue(c) == 0;
  return free;
}

// Takes the lowest free cluster as the new end of a chain and links `previous` to it; `previous` 0
// starts a new chain. If 9 is the first free cluster and `previous` is 5, entry 9 becomes 0xFFF
// and entry 5 becomes 9. Returns 0 on a full disk, which callers rule out beforehand with
// freeClusters().
int32_t FatWriter::takeCluster(int32_t previous) {
  for (int32_t c = 2; c <= geometry_.clusterCount() + 1; ++c) {
    if (fatValue(c) != 0) continue;
    setFat(c, kEndOfChain);
    if (previous != 0) setFat(previous, static_cast<uint16_t>(c));
    return c;
  }
  return 0;
}

// Needs a valid `start` and one free cluster. A list of slots taken before the call lacks the new
// ones, so callers build it again.
void FatWriter::growDirectory(int32_t start) {
  const std::vector<int32_t> clusters = chain(start);
  const int32_t added = takeCluster(clusters.back());
  // Freed clusters keep their old bytes, which would read as entries here; zeros make each new
  // slot an end mark.
  for (int32_t s = 0; s < geometry_.sectorsPerCluster; ++s) {
    uint8_t* const sector = sectors_[static_cast<size_t>(firstSector(added) + s)];
    std::fill(sector, sector + geometry_.sectorSize, uint8_t{0});
  }
}

// Two 12-bit values share three bytes. Clusters 2 and 3 lie in bytes 3 to 5: with 03 40 00 there,
// cluster 2 reads 0x4003 & 0xFFF = 3 and cluster 3 reads 0x0040 >> 4 = 4. Only the first FAT is
// read.
uint16_t FatWriter::fatValue(int32_t cluster) const {
  const int32_t offset = cluster * 3 / 2;
  // Each byte is looked up on its own because a value can straddle two sectors: with 512-byte
  // sectors, cluster 341 uses bytes 511 and 512.
  const auto byte = [&](int32_t at) {
    return sectors_[static_cast<size_t>(geometry_.reservedSectors + at / geometry_.sectorSize)]
                   [at % geometry_.sectorSize];
  };
  const uint16_t pair = static_cast<uint16_t>(byte(offset) | byte(offset + 1) << 8);
  return cluster % 2 == 0 ? (pair & 0xFFF) : (pair >> 4);
}

// Writes the value to every copy of the FAT, so that they stay alike. `value` must fit 12 bits,
// since a larger one would spill into the neighbour's half byte.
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
      // The low half of the first byte belongs to the even cluster before and is kept. Setting
      // cluster 3 to 0x123 puts 3 in the high half of byte 4 and 0x12 in byte 5.
      byte(offset) = static_cast<uint8_t>((byte(offset) & 0x0F) | (value << 4));
      byte(offset + 1) = static_cast<uint8_t>(value >> 4);
    }
  }
}

// The clusters from `start` on, in order. The walk ends at a value outside the data clusters or at
// a cluster already passed, so a chain that loops still ends. Start 0, as an empty file has, gives
// an empty list.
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

// Works out the path under which a host file would be stored and changes nothing on the disk. Only
// the last part may be shortened, and only with `shorten`. *name is set on success alone.
bool FatWriter::diskName(const std::string& hostName, bool shorten, std::string* name) const {
  // DIR/NAME: every directory's name must fit as it stands.
  const size_t slash = hostName.rfind('/');
  std::string directory;
  if (slash != std::string::npos) {
    // For A/B/C.TXT the last slash is at 3: the loop takes A, then B, and ends with `at` at 4.
    for (size_t at = 0; at <= slash;) {
      const size_t next = hostName.find('/', at);
      std::string part;
      if (!fitShortName(hostName.substr(at, next - at), &part)) return false;
      directory += part + "/";
      at = next + 1;
    }
  }
  const std::string leaf = slash == std::string::npos ? hostName : hostName.substr(slash + 1);
  std::string fitted;
  if (!fitShortName(leaf, &fitted)) {
    Entries entries;
    int32_t cluster = 0;
    const bool found = directoryOf(directory.empty() ? "" : directory.substr(0, directory.size() - 1),
                                   &entries, &cluster);
    if (!shorten ||
        !shortenName(leaf,
                     [&](const std::string& candidate) {
                       // In a directory that is not on the disk yet no name is taken, so the first
                       // candidate will do; `entries` then holds some other level and must not be
                       // searched.
                       return found && findIn(entries, storedName(candidate), false) >= 0;
                     },
                     &fitted)) {
      return false;
    }
  }
  *name = directory + fitted;
  return true;
}

std::vector<std::string> FatWriter::names() const {
  std::vector<std::string> found;
  // Indexed by cluster number, whose highest is clusterCount() + 1, hence the 2 added.
  std::vector<bool> walked(static_cast<size_t>(geometry_.clusterCount()) + 2, false);
  listNames(rootDirectory(), "", 0, &walked, &found);
  return found;
}

// Lists each entry before what lies below it. `walked` is shared by the whole recursion, so a
// directory cluster that several entries point to is listed for each but entered once, and a loop
// of directories ends.
void FatWriter::listNames(const Entries& entries, const std::string& prefix, int depth,
                          std::vector<bool>* walked, std::vector<std::string>* found) const {
  for (const uint8_t* entry : entries) {
    if (entry[0] == kEndOfDirectory) break;
    // The entries . and .. lead back to this directory and its parent, so they are passed over.
    if (entry[0] == kDeletedEntry || entry[0] == '.') continue;
    const uint8_t attributes = entry[kEntryAttributesOffset];
    if (attributes == kAttributeLongName || (attributes & kAttributeVolumeLabel) != 0) continue;
    const std::string path = prefix + decodeDirectoryEntry(entry).name;
    found->push_back(path);
    // The root is depth 0; a directory found at depth 16 is still listed but not entered.
    if ((attributes & kAttributeDirectory) == 0 || depth >= kMostDepth) continue;
    const int32_t start = d88::readLe16(entry + kEntryStartClusterOffset);
    if (start < 2 || start > geometry_.clusterCount() + 1 ||
        (*walked)[static_cast<size_t>(start)]) {
      continue;
    }
    (*walked)[static_cast<size_t>(start)] = true;
    listNames(clusterDirectory(start), path + "/", depth + 1, walked, found);
  }
}

// Deleted slots, . and .., and leftover long-name entries do not count as contents; anything else
// does, a volume label included.
bool FatWriter::holdsNothing(int32_t start) const {
  for (const uint8_t* entry : clusterDirectory(start)) {
    if (entry[0] == kEndOfDirectory) break;
    if (entry[0] == kDeletedEntry || entry[0] == '.') continue;
    if (entry[kEntryAttributesOffset] != kAttributeLongName) return false;
  }
  return true;
}

Removal FatWriter::remove(const std::string& path) {
  const size_t slash = path.rfind('/');
  Entries entries;
  int32_t parent = 0;
  if (!directoryOf(slash == std::string::npos ? "" : path.substr(0, slash), &entries, &parent)) {
    return Removal::kMissing;
  }
  const StoredName stored =
      storedName(slash == std::string::npos ? path : path.substr(slash + 1));
  // A file is preferred to a directory of the same name.
  int32_t index = findIn(entries, stored, false);
  if (index < 0) index = findIn(entries, stored, true);
  if (index < 0) return Removal::kMissing;
  const uint8_t* const entry = entries[static_cast<size_t>(index)];
  const int32_t start = d88::readLe16(entry + kEntryStartClusterOffset);
  // Refused before the first change, so a directory with contents stays whole.
  if ((entry[kEntryAttributesOffset] & kAttributeDirectory) != 0 && !holdsNothing(start)) {
    return Removal::kNotEmpty;
  }
  // chain() has collected the whole list before the first entry is cleared; clearing while
  // following the links would lose the rest. The data sectors keep their bytes.
  for (const int32_t c : chain(start)) setFat(c, 0);
  deleteEntry(entries, index);
  return Removal::kRemoved;
}

// Changes just the first byte of each slot. The walk back stops at the first slot that is no
// long-name entry or is already deleted, so the names of earlier entries are untouched.
void FatWriter::deleteEntry(const Entries& entries, int32_t index) {
  // Long-name entries before an entry name it: deleted with it.
  for (int32_t i = index - 1;
       i >= 0 && entries[static_cast<size_t>(i)][kEntryAttributesOffset] == kAttributeLongName &&
       entries[static_cast<size_t>(i)][0] != kDeletedEntry;
       --i) {
    entries[static_cast<size_t>(i)][0] = kDeletedEntry;
  }
  entries[static_cast<size_t>(index)][0] = kDeletedEntry;
}

void FatWriter::fillEntry(uint8_t* entry, const StoredName& stored, uint8_t attributes,
                          const StoredTime& time, int32_t start, uint32_t size) {
  // A reused slot may hold old values, such as the lower-case flags in byte 12, which would
  // otherwise apply to the new name.
  std::fill(entry, entry + kDirectoryEntrySize, uint8_t{0});
  std::memcpy(entry, stored.data(), stored.size());
  entry[kEntryAttributesOffset] = attributes;
  uint16_t date = 0, clock = 0;
  packTime(time, &date, &clock);
  d88::writeLe16(entry + kEntryTimeOffset, clock);
  d88::writeLe16(entry + kEntryDateOffset, date);
  d88::writeLe16(entry + kEntryStartClusterOffset, static_cast<uint16_t>(start));
  d88::writeLe32(entry + kEntrySizeOffset, size);
}

// Makes each missing directory along `path`, one level at a time. The result is kKept when all of
// them were there and kWritten when at least one was made. A failure at a deeper level leaves the
// levels made before it in place. `parent` is the cluster of the level being searched, 0 for the
// root.
WriteOutcome FatWriter::makeDirectory(const std::string& path, const StoredTime& time) {
  WriteOutcome outcome;
  outcome.result = WriteOutcome::Result::kKept;
  Entries entries = rootDirectory();
  int32_t parent = 0;
  size_t at = 0;
  while (at < path.size()) {
    const size_t slash = path.find('/', at);
    const std::string part = path.substr(at, slash == std::string::npos ? slash : slash - at);
    at = slash == std::string::npos ? path.size() : slash + 1;
    const StoredName stored = storedName(part);
    int32_t index = findIn(entries, stored, true);
    if (index < 0 && findIn(entries, stored, false) >= 0) {
      outcome.result = WriteOutcome::Result::kNameTaken;
      return outcome;
    }
    if (index < 0) {
      // A new directory: one cluster, and one more for its parent when
      // that is a full subdirectory.
      index = freeEntry(entries);
      const bool grow = index < 0 && parent != 0;
      if (index < 0 && !grow) {
        outcome.result = WriteOutcome::Result::kNoEntry;
        return outcome;
      }
      const int64_t needed = grow ? 2 : 1;
      const int64_t clusterBytes = int64_t{geometry_.sectorSize} * geometry_.sectorsPerCluster;
      // Checked before growDirectory and takeCluster, so neither can run out halfway through this
      // level.
      if (freeClusters() < needed) {
        outcome.result = WriteOutcome::Result::kNoRoom;
        outcome.neededBytes = needed * clusterBytes;
        outcome.freeBytes = freeClusters() * clusterBytes;
        return outcome;
      }
      if (grow) {
        const size_t before = entries.size();
        growDirectory(parent);
        entries = clusterDirectory(parent);
        // The old slot count is the index of the first slot in the added cluster.
        index = static_cast<int32_t>(before);
      }
      const int32_t made = takeCluster(0);
      // Cleared before its two entries go in, so that the third slot is the end mark.
      for (int32_t s = 0; s < geometry_.sectorsPerCluster; ++s) {
        uint8_t* const sector = sectors_[static_cast<size_t>(firstSector(made) + s)];
        std::fill(sector, sector + geometry_.sectorSize, uint8_t{0});
      }
      fillEntry(entries[static_cast<size_t>(index)], stored, kAttributeDirectory, time, made, 0);
      // Its first two entries: itself and its parent (0 for the root).
      const Entries own = clusterDirectory(made);
      StoredName dot;
      dot.fill(' ');
      dot[0] = '.';
      fillEntry(own[0], dot, kAttributeDirectory, time, made, 0);
      dot[1] = '.';
      fillEntry(own[1], dot, kAttributeDirectory, time, parent, 0);
      outcome.result = WriteOutcome::Result::kWritten;
    }
    // New and existing directories are both entered through the cluster number stored in their
    // slot.
    parent = d88::readLe16(entries[static_cast<size_t>(index)] + kEntryStartClusterOffset);
    if (parent < 2 || parent > geometry_.clusterCount() + 1) {
      outcome.result = WriteOutcome::Result::kNoDirectory;
      return outcome;
    }
    entries = clusterDirectory(parent);
  }
  return outcome;
}

// Replaces the jump and the code area only; the parameter block between them, which describes the
// volume, stays.
WriteOutcome FatWriter::writeBoot(const NewFile& file) {
  WriteOutcome outcome;
  uint8_t* const boot = sectors_[0];
  // 510 - 62 = 448 bytes with sectors of 512 or more; a 256-byte sector leaves 256 - 62 = 194.
  const int64_t most = std::min(kBootCodeEnd, geometry_.sectorSize) - kBootCodeOffset;
  if (static_cast<int64_t>(file.bytes.size()) > most) {
    outcome.result = WriteOutcome::Result::kTooLarge;
    outcome.mostBytes = most;
    return outcome;
  }
  // The jump at 0 goes to the code, as a formatted disk's does.
  const uint8_t jump[] = {0xEB, kBootCodeOffset - 2, 0x90};
  // The displacement counts from the end of the two-byte jump: 2 + 60 = 62, the start of the code.
  std::memcpy(boot, jump, sizeof jump);
  std::fill(boot + kBootCodeOffset, boot + kBootCodeOffset + most, uint8_t{0});
  std::memcpy(boot + kBootCodeOffset, file.bytes.data(), file.bytes.size());
  return outcome;
}

// Stores a file in a directory that must already exist, replacing a file of the same name unless
// `keepExisting` is set. The tests that can refuse the file come before the first change to the
// disk.
WriteOutcome FatWriter::write(const NewFile& file, bool keepExisting) {
  WriteOutcome outcome;
  const size_t slash = file.name.rfind('/');
  Entries entries;
  int32_t directory = 0;
  if (!directoryOf(slash == std::string::npos ? "" : file.name.substr(0, slash), &entries,
                   &directory)) {
    outcome.result = WriteOutcome::Result::kNoDirectory;
    return outcome;
  }
  const StoredName stored =
      storedName(slash == std::string::npos ? file.name : file.name.substr(slash + 1));
  if (findIn(entries, stored, true) >= 0) {
    outcome.result = WriteOutcome::Result::kNameTaken;
    return outcome;
  }
  int32_t index = findIn(entries, stored, false);
  const bool replacing = index >= 0;
  if (replacing && keepExisting) {
    outcome.result = WriteOutcome::Result::kKept;
    return outcome;
  }
  std::vector<int32_t> old;
  bool grow = false;
  if (replacing) {
    // These clusters are released before the new data is written, so they count as room below.
    old = chain(d88::readLe16(entries[static_cast<size_t>(index)] + kEntryStartClusterOffset));
  } else {
    index = freeEntry(entries);
    // A full subdirectory grows by a cluster; the root cannot.
    grow = index < 0 && directory != 0;
    if (index < 0 && !grow) {
      outcome.result = WriteOutcome::Result::kNoEntry;
      return outcome;
    }
  }
  // Room first: nothing changes unless the whole file fits.
  const int64_t clusterBytes = int64_t{geometry_.sectorSize} * geometry_.sectorsPerCluster;
  // With clusters of 1024 bytes, 2500 bytes need (2500 + 1023) / 1024 = 3 and an empty file needs
  // 0.
  const int64_t needed =
      (static_cast<int64_t>(file.bytes.size()) + clusterBytes - 1) / clusterBytes + (grow ? 1 : 0);
  const int64_t free = static_cast<int64_t>(old.size()) + freeClusters();
  if (needed > free) {
    outcome.result = WriteOutcome::Result::kNoRoom;
    outcome.neededBytes = needed * clusterBytes;
    outcome.freeBytes = free * clusterBytes;
    return outcome;
  }
  outcome.result = replacing ? WriteOutcome::Result::kReplaced : WriteOutcome::Result::kWritten;
  // Must come before the data loop, which may need these same clusters.
  for (const int32_t c : old) setFat(c, 0);
  if (grow) {
    const size_t before = entries.size();
    growDirectory(directory);
    entries = clusterDirectory(directory);
    index = static_cast<int32_t>(before);
  }

  // Stays 0 for an empty file, which owns no cluster.
  int32_t start = 0;
  int32_t previous = 0;
  for (size_t at = 0; at < file.bytes.size();) {
    const int32_t c = takeCluster(previous);
    for (int32_t s = 0; s < geometry_.sectorsPerCluster; ++s) {
      uint8_t* const sector = sectors_[static_cast<size_t>(firstSector(c) + s)];
      // Once the data runs out this is 0, and the remaining sectors of the last cluster are filled
      // with zeros.
      const size_t take = std::min(file.bytes.size() - at, static_cast<size_t>(geometry_.sectorSize));
      std::memcpy(sector, file.bytes.data() + at, take);
      std::fill(sector + take, sector + geometry_.sectorSize, uint8_t{0});
      at += take;
    }
    if (start == 0) start = c;
    previous = c;
  }
  // Removes the long-name entries of the replaced file, which would otherwise still stand before
  // the new entry; the slot itself is filled again right after.
  if (replacing) deleteEntry(entries, index);
  fillEntry(entries[static_cast<size_t>(index)], stored, kAttributeArchive, file.time, start,
            static_cast<uint32_t>(file.bytes.size()));
  return outcome;
}

}  // namespace fat
}  // namespace d88fs
