#include "fs/fat/boot_volume.h"

#include <algorithm>

#include "d88/d88_format.h"
#include "fs/fat/fat_entry.h"
#include "fs/fat/media_byte.h"
#include "d88fs/file_system.h"

namespace d88fs {
namespace fat {

namespace {

// FAT12 values from 0xFF8 on end a chain; 0xFF7 marks a bad cluster.
constexpr uint16_t kFirstEndMark = 0xFF8;
constexpr int32_t kMostClusters = 4084;
// A D88 image's track table has 164 slots: 82 cylinders of two heads.
constexpr int32_t kMostCylinders = 82;

bool isPowerOfTwo(int32_t value) { return value > 0 && (value & (value - 1)) == 0; }

}  // namespace

bool parseBootGeometry(const uint8_t* sector, int32_t size, int32_t sizeCode,
                       BootGeometry* geometry) {
  if (size < 36 || sizeCode < 0 || sizeCode > 3) return false;
  BootGeometry g;
  g.sectorSize = d88::readLe16(sector + 11);
  g.sizeCode = sizeCode;
  g.sectorsPerCluster = sector[13];
  g.reservedSectors = d88::readLe16(sector + 14);
  g.fatCount = sector[16];
  g.rootEntries = d88::readLe16(sector + 17);
  const uint16_t total16 = d88::readLe16(sector + 19);
  const uint32_t total32 = static_cast<uint32_t>(d88::readLe32(sector + 32));
  g.media = sector[21];
  g.sectorsPerFat = d88::readLe16(sector + 22);
  g.sectorsPerTrack = d88::readLe16(sector + 24);
  g.heads = d88::readLe16(sector + 26);
  // Every bound is checked before a product is taken, so that none
  // overflows.
  const uint32_t total = total16 != 0 ? total16 : total32;
  if (g.sectorSize != (128 << sizeCode) || !isPowerOfTwo(g.sectorsPerCluster) ||
      g.sectorsPerCluster > 128 || g.reservedSectors < 1 || g.fatCount < 1 || g.fatCount > 2 ||
      g.rootEntries < 1 || g.rootEntries > 4096 || g.media < 0xF0 || g.sectorsPerTrack < 1 ||
      g.sectorsPerTrack > 63 || g.heads < 1 || g.heads > 2 || g.sectorsPerFat < 1 ||
      total == 0 || static_cast<int64_t>(total) * g.sectorSize > kMostVolumeBytes) {
    return false;
  }
  g.totalSectors = static_cast<int32_t>(total);
  if (g.cylinders() > kMostCylinders || g.dataStart() >= g.totalSectors) return false;
  const int32_t clusters = g.clusterCount();
  // Each FAT holds 12 bits for clusters 0 to clusters + 1.
  if (clusters < 1 || clusters > kMostClusters ||
      static_cast<int64_t>(g.sectorsPerFat) * g.sectorSize * 2 < (clusters + 2) * 3) {
    return false;
  }
  *geometry = g;
  return true;
}

namespace {

// The parameter block of the boot sector of size code `sizeCode` (record 1
// of slot 0), when it is usable and the first track's IDs agree with it: a
// record `sectorsPerTrack` of its size, none beyond.
bool bootGeometryOfSize(d88::DiskSource& source, const d88::RecordId* ids, int32_t idCount,
                        int32_t sizeCode, BootGeometry* geometry) {
  uint8_t boot[1024];
  const int32_t bootSize = source.readSector(0, 1, sizeCode, boot, 128 << sizeCode);
  BootGeometry g;
  if (bootSize != (128 << sizeCode) || !parseBootGeometry(boot, bootSize, sizeCode, &g)) {
    return false;
  }
  bool lastRecord = false;
  for (int32_t i = 0; i < idCount; ++i) {
    const d88::RecordId& id = ids[i];
    if (id.c != 0 || id.h != 0 || id.n != sizeCode) continue;
    if (id.r > g.sectorsPerTrack) return false;
    lastRecord = lastRecord || id.r == g.sectorsPerTrack;
  }
  if (!lastRecord) return false;
  *geometry = g;
  return true;
}

}  // namespace

bool readBootGeometry(d88::DiskSource& source, BootGeometry* geometry) {
  // The boot sector's record, and the first track's IDs to check it with.
  d88::RecordId ids[kMostIdsLookedAt];
  const int32_t idCount = source.recordIds(0, ids, kMostIdsLookedAt);
  // A track may hold record 1 more than once, in several sizes (another
  // machine's boot record beside the volume's): each size is tried in the
  // order of the track, and the first whose record holds a parameter block
  // is the boot sector.
  bool tried[4] = {};
  for (int32_t i = 0; i < idCount; ++i) {
    const d88::RecordId& id = ids[i];
    if (id.c != 0 || id.h != 0 || id.r != 1 || id.n > 3 || tried[id.n]) continue;
    tried[id.n] = true;
    if (bootGeometryOfSize(source, ids, idCount, id.n, geometry)) return true;
  }
  return false;
}

bool BootVolume::load(d88::DiskSource& source) {
  image_ = SectorImage();
  BootGeometry g;
  // A parameter block that the first track agrees with wins over the media
  // byte's table.
  if (!readBootGeometry(source, &g) && !readMediaGeometry(source, &g)) return false;
  geometry_ = g;
  image_.load(source, g.sectorMap());
  // A layout found by its media byte reads no boot record; one that the
  // first track lacks under its own number is lost all the same.
  bootRecordMissing_ = false;
  if (g.byMediaByte) {
    d88::RecordId ids[kMostIdsLookedAt];
    const int32_t count = source.recordIds(0, ids, kMostIdsLookedAt);
    bootRecordMissing_ = std::none_of(ids, ids + count, [](const d88::RecordId& id) {
      return id.r == 1;
    });
  }
  return true;
}

const uint8_t* BootVolume::rootDirectory() const {
  return image_.bytes.data() + static_cast<size_t>(geometry_.rootStart()) * geometry_.sectorSize;
}

uint16_t BootVolume::next(int32_t cluster) const {
  const size_t at = static_cast<size_t>(geometry_.reservedSectors) * geometry_.sectorSize +
                    static_cast<size_t>(cluster) * 3 / 2;
  const uint16_t pair = static_cast<uint16_t>(image_.bytes[at] | image_.bytes[at + 1] << 8);
  return cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
}

const uint8_t* BootVolume::clusterBytes(int32_t cluster) const {
  return image_.bytes.data() + (static_cast<size_t>(geometry_.dataStart()) +
                          static_cast<size_t>(cluster - 2) * geometry_.sectorsPerCluster) *
                             geometry_.sectorSize;
}

bool BootVolume::entries(const Entry* directory, std::vector<Entry>* entries) const {
  return volumeEntries(*this, rootDirectory(), geometry_.rootEntries, directory, {true, true},
                       entries);
}

void BootVolume::fileBytes(const Entry& entry, FileBytes* bytes) const {
  bytes->pieces.clear();
  bytes->broken = false;
  const int32_t clusterSize = geometry_.sectorsPerCluster * geometry_.sectorSize;
  const int32_t lastCluster = geometry_.clusterCount() + 1;
  std::vector<bool> used(static_cast<size_t>(lastCluster) + 1, false);
  int32_t remaining = static_cast<int32_t>(std::clamp<int64_t>(entry.size, 0, INT32_MAX));
  int32_t cluster = static_cast<int32_t>(entry.startCluster);
  while (remaining > 0) {
    // An end mark before the size is reached, a cluster outside the volume
    // or one seen before: the file ends where it stands.
    if (cluster < 2 || cluster > lastCluster || used[static_cast<size_t>(cluster)]) {
      bytes->broken = true;
      return;
    }
    used[static_cast<size_t>(cluster)] = true;
    const int32_t piece = std::min(remaining, clusterSize);
    bytes->append(clusterBytes(cluster), static_cast<size_t>(piece));
    remaining -= piece;
    cluster = next(cluster);
  }
}

void BootVolume::directoryBytes(const Entry& directory, FileBytes* bytes) const {
  bytes->pieces.clear();
  bytes->broken = false;
  const int32_t clusterSize = geometry_.sectorsPerCluster * geometry_.sectorSize;
  const int32_t lastCluster = geometry_.clusterCount() + 1;
  std::vector<bool> used(static_cast<size_t>(lastCluster) + 1, false);
  for (int32_t cluster = static_cast<int32_t>(directory.startCluster); cluster < kFirstEndMark;
       cluster = next(cluster)) {
    if (cluster < 2 || cluster > lastCluster || used[static_cast<size_t>(cluster)]) {
      bytes->broken = true;
      return;
    }
    used[static_cast<size_t>(cluster)] = true;
    bytes->append(clusterBytes(cluster), static_cast<size_t>(clusterSize));
  }
}

void BootVolume::sectorsOf(const BytePiece& piece, std::vector<VolumeSector>* sectors) const {
  image_.sectorsOf(piece, geometry_.sectorMap(), sectors);
}

std::vector<MissingSystemSector> BootVolume::missingSystemSectors() const {
  std::vector<MissingSystemSector> missing;
  if (bootRecordMissing_) missing.push_back({{0, 1}, SystemRecord::kOther, ""});
  // Every copy of the FAT: a lost second copy is a lost record too, though
  // the first is the one read.
  const int32_t fatEnd = geometry_.rootStart();
  for (int32_t sector = geometry_.reservedSectors; sector < fatEnd; ++sector) {
    if (!image_.sectorLoaded(sector)) {
      missing.push_back({geometry_.placeOf(sector), SystemRecord::kAllocationTable, "FAT"});
    }
  }
  for (int32_t sector = geometry_.rootStart(); sector < geometry_.dataStart(); ++sector) {
    if (!image_.sectorLoaded(sector)) {
      missing.push_back({geometry_.placeOf(sector), SystemRecord::kDirectory, ""});
    }
  }
  return missing;
}

std::optional<uint8_t> BootVolume::layoutMediaByte() const {
  if (!geometry_.byMediaByte) return std::nullopt;
  return static_cast<uint8_t>(geometry_.media);
}

}  // namespace fat
}  // namespace d88fs
