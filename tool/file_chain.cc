#include "tool/file_chain.h"

#include <algorithm>

namespace d88unpack {

void followChain(const VolumeBuffers& volume, const DirectoryEntry& entry,
                 FileBytes* bytes) {
  bytes->count = 0;
  bytes->broken = false;
  const auto append = [&](int32_t cluster, int32_t size) {
    const uint8_t* const start =
        volume.diskArea.data() + (cluster - kFirstCluster) * kSectorSize;
    BytePiece* const last = bytes->count > 0 ? &bytes->pieces[bytes->count - 1] : nullptr;
    if (last != nullptr && last->bytes + last->size == start) {
      last->size += static_cast<size_t>(size);
    } else {
      bytes->pieces[bytes->count++] = {start, static_cast<size_t>(size)};
    }
  };

  // A chain longer than the size needs is not followed to its end.
  int32_t remaining = std::max(entry.size, 0);
  int32_t cluster = entry.startCluster;
  std::array<bool, kLastCluster + 1> used{};
  while (remaining > 0) {
    // A cluster number outside the disk, or one seen before (a loop), ends
    // the file where it stands.
    if (cluster < kFirstCluster || cluster > kLastCluster || used[cluster]) {
      bytes->broken = true;
      return;
    }
    used[cluster] = true;
    if (volume.fatTable[cluster] == kEndOfChain) break;
    const int32_t piece = std::min(remaining, kSectorSize);
    append(cluster, piece);
    remaining -= piece;
    cluster = volume.fatTable[cluster];
  }
  if (remaining > 0) {
    const int32_t available = kDiskAreaSize - (cluster - kFirstCluster) * kSectorSize;
    append(cluster, std::min(remaining, available));
    bytes->broken = remaining > available;
  }
}

}  // namespace d88unpack
