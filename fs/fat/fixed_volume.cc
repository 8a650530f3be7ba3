#include "fs/fat/fixed_volume.h"

#include <algorithm>
#include <array>

namespace d88fs {
namespace fat {

namespace {

constexpr int32_t kRecordsPerTrack = kLastRecord - kFirstRecord + 1;

// Appends `size` bytes (at most kSectorSize) of disk-area sector `sector`,
// lengthening the last piece where they follow it in memory.
void appendSector(const VolumeBuffers& buffers, int32_t sector, size_t size, FileBytes* bytes) {
  const uint8_t* const at = buffers.sector(sector);
  if (!bytes->pieces.empty()) {
    BytePiece& last = bytes->pieces.back();
    if (last.bytes + last.size == at && last.size % kSectorSize == 0) {
      last.size += size;
      return;
    }
  }
  bytes->pieces.push_back({at, size});
}

}  // namespace

bool FixedVolume::entries(const Entry* directory, std::vector<Entry>* entries) const {
  return volumeEntries(*this, buffers_.rootDirectory.data(), kRootEntries, directory,
                       {longNames_, false}, entries);
}

void FixedVolume::fileBytes(const Entry& entry, FileBytes* bytes) const {
  bytes->pieces.clear();
  bytes->broken = false;
  // `size` bytes from cluster `cluster` on, into the clusters that follow
  // it on the disk.
  const auto append = [&](int32_t cluster, int32_t size) {
    for (int32_t sector = cluster - kFirstCluster; size > 0; ++sector) {
      const int32_t piece = std::min(size, kSectorSize);
      appendSector(buffers_, sector, static_cast<size_t>(piece), bytes);
      size -= piece;
    }
  };

  // A chain longer than the size needs is not followed to its end.
  int32_t remaining = static_cast<int32_t>(std::clamp<int64_t>(entry.size, 0, INT32_MAX));
  int32_t cluster = static_cast<int32_t>(entry.startCluster);
  std::array<bool, kLastCluster + 1> used{};
  while (remaining > 0) {
    // A cluster number outside the disk, or one seen before (a loop), ends
    // the file where it stands.
    if (cluster < kFirstCluster || cluster > kLastCluster || used[cluster]) {
      bytes->broken = true;
      return;
    }
    used[cluster] = true;
    if (buffers_.fatTable[cluster] == kEndOfChain) break;
    const int32_t piece = std::min(remaining, kSectorSize);
    append(cluster, piece);
    remaining -= piece;
    cluster = buffers_.fatTable[cluster];
  }
  if (remaining > 0) {
    const int32_t available = kDiskAreaSize - (cluster - kFirstCluster) * kSectorSize;
    append(cluster, std::min(remaining, available));
    bytes->broken = remaining > available;
  }
}

void FixedVolume::directoryBytes(const Entry& directory, FileBytes* bytes) const {
  bytes->pieces.clear();
  bytes->broken = false;
  std::array<bool, kLastCluster + 1> used{};
  for (int32_t cluster = static_cast<int32_t>(directory.startCluster); cluster != kEndOfChain;
       cluster = buffers_.fatTable[cluster]) {
    if (cluster < kFirstCluster || cluster > kLastCluster || used[cluster]) {
      bytes->broken = true;
      return;
    }
    used[cluster] = true;
    appendSector(buffers_, cluster - kFirstCluster, kSectorSize, bytes);
  }
}

int32_t FixedVolume::sectorAt(const uint8_t* bytes) const {
  const uint8_t* const area = buffers_.diskArea.data();
  if (bytes >= area && bytes < area + kDiskAreaSize) {
    return static_cast<int32_t>((bytes - area) / kSectorSize);
  }
  // A sector seen in place: the one whose bytes begin there or before, and
  // hold it. (Tracks of a crafted container may share records: their bytes
  // are then any of the sectors that hold them, all delivered whole.)
  if (inPlaceOrder_.empty()) {
    for (int32_t sector = 0; sector < kDiskSectors; ++sector) {
      const uint8_t* const at = buffers_.inPlace[static_cast<size_t>(sector)];
      if (at != nullptr) inPlaceOrder_.emplace_back(at, sector);
    }
    std::sort(inPlaceOrder_.begin(), inPlaceOrder_.end());
  }
  const auto after = std::upper_bound(
      inPlaceOrder_.begin(), inPlaceOrder_.end(), bytes,
      [](const uint8_t* at, const std::pair<const uint8_t*, int32_t>& e) { return at < e.first; });
  if (after == inPlaceOrder_.begin()) return -1;
  const std::pair<const uint8_t*, int32_t>& found = *(after - 1);
  return bytes < found.first + kSectorSize ? found.second : -1;
}

void FixedVolume::sectorsOf(const BytePiece& piece, std::vector<VolumeSector>* sectors) const {
  // A piece lies within one sector's bytes, or runs over sectors that follow
  // each other in the disk area: each of its sectors is where its bytes say.
  for (size_t offset = 0; offset < piece.size; offset += kSectorSize) {
    const int32_t number = sectorAt(piece.bytes + offset);
    if (number < 0) return;
    VolumeSector sector;
    sector.place.track = number / kRecordsPerTrack;
    sector.place.record = number % kRecordsPerTrack + kFirstRecord;
    sector.loaded = loaded_.loadedAt(number * kSectorSize);
    sector.readError = loaded_.readErrors[static_cast<size_t>(number)];
    sectors->push_back(sector);
  }
}

std::vector<MissingSystemSector> FixedVolume::missingSystemSectors() const {
  // The FAT and the directory are read on their own, so what their reads
  // delivered decides for them.
  std::vector<MissingSystemSector> missing;
  if (loaded_.fatBytes < kFatSectorSize) {
    missing.push_back({{kSystemTrack, kFatRecord}, SystemRecord::kAllocationTable, "FAT"});
  }
  for (int32_t k = 0; k < kRootDirectorySize / kSectorSize; ++k) {
    if (k >= loaded_.directoryBytes / kSectorSize) {
      missing.push_back({{kSystemTrack, kRootDirectoryRecord + k}, SystemRecord::kDirectory, ""});
    }
  }
  return missing;
}

}  // namespace fat
}  // namespace d88fs
