// Following a file's cluster chain through a loaded volume.
#ifndef TOOL_FILE_CHAIN_H_
#define TOOL_FILE_CHAIN_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "tool/byte_piece.h"
#include "tool/directory_entry.h"
#include "tool/volume.h"

namespace d88unpack {

// A plain file's bytes, in order, as pieces of the volume's disk area.
struct FileBytes {
  // At most one piece per cluster of the disk, and the last one; clusters
  // that follow each other on the disk make one piece.
  std::array<BytePiece, kLastCluster + 1> pieces;
  size_t count = 0;
  // Whether the chain is broken: it leaves the disk, comes back to a cluster
  // it has passed, or the last piece would run past the disk's end. The
  // pieces then hold what was found before.
  bool broken = false;

  // The number of bytes in all pieces.
  int64_t size() const {
    int64_t total = 0;
    for (size_t i = 0; i < count; ++i) total += static_cast<int64_t>(pieces[i].size);
    return total;
  }
};

// Follows the chain of `entry` from its start cluster through the FAT of
// `volume` and stores its bytes in *bytes. The size, not the chain, decides
// how much there is: every cluster before the one whose FAT entry is
// kEndOfChain gives 1024 bytes, and the rest is taken from that cluster on,
// running on into the clusters that follow it on the disk. A negative size
// gives no bytes. The pieces point into `volume`.
void followChain(const VolumeBuffers& volume, const DirectoryEntry& entry,
                 FileBytes* bytes);

}  // namespace d88unpack

#endif  // TOOL_FILE_CHAIN_H_
