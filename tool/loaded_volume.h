// A volume loaded from one image, as the directory walk and the outputs see
// it, whatever geometry it was read with: the fixed one of the tool
// (fixed_volume.h) or the one its boot sector describes (boot_volume.h).
#ifndef TOOL_LOADED_VOLUME_H_
#define TOOL_LOADED_VOLUME_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tool/byte_piece.h"
#include "tool/directory_entry.h"

namespace d88unpack {

// A plain file's bytes, in order, as pieces of the volume's loaded bytes.
struct FileBytes {
  std::vector<BytePiece> pieces;
  // Whether the chain is broken (it leaves the volume, comes back to a
  // cluster it has passed, or ends before the size is reached); the pieces
  // then hold what was found before.
  bool broken = false;

  // Appends `size` bytes at `bytes`; bytes that follow the last piece in
  // memory (clusters that follow each other on the disk) lengthen it.
  void append(const uint8_t* bytes, size_t size) {
    if (!pieces.empty() && pieces.back().bytes + pieces.back().size == bytes) {
      pieces.back().size += size;
    } else {
      pieces.push_back({bytes, size});
    }
  }

  // The number of bytes in all pieces.
  int64_t size() const {
    int64_t total = 0;
    for (const BytePiece& piece : pieces) total += static_cast<int64_t>(piece.size);
    return total;
  }
};

// Where a sector of the volume lies on the disk.
struct SectorPlace {
  int32_t track = 0;   // track slot
  int32_t record = 0;  // record number (R) of its ID
};

// A sector of the volume: where it lies, and whether the load delivered it
// from this image.
struct VolumeSector {
  SectorPlace place;
  bool loaded = false;
};

// A sector of the FAT or the root directory that the load did not deliver.
struct MissingSystemSector {
  SectorPlace place;
  bool fat = false;  // the FAT's; otherwise the root directory's
};

class LoadedVolume {
 public:
  virtual ~LoadedVolume() = default;

  // The root directory: rootEntryCount() entries of 32 bytes.
  virtual const uint8_t* rootDirectory() const = 0;
  virtual int32_t rootEntryCount() const = 0;

  // Follows the chain of the plain file `entry` and stores its bytes in
  // *bytes, under this volume's rules; never more than the entry's size, no
  // bytes for a negative size. The pieces point into the volume.
  virtual void fileBytes(const DirectoryEntry& entry, FileBytes* bytes) const = 0;

  // The entries of the subdirectory whose chain starts at `startCluster`:
  // every cluster of the chain, whole, in order. False when the chain is
  // broken (it leaves the volume or comes back to a cluster it has passed);
  // *bytes then holds the clusters before.
  virtual bool directoryBytes(uint16_t startCluster, std::vector<uint8_t>* bytes) const = 0;

  // Appends to *sectors every sector that the bytes of `piece`, a piece of
  // fileBytes(), come from, in order.
  virtual void sectorsOf(const BytePiece& piece, std::vector<VolumeSector>* sectors) const = 0;

  // The sectors of the FAT and the root directory that the load did not
  // deliver, in disk order.
  virtual std::vector<MissingSystemSector> missingSystemSectors() const = 0;
};

}  // namespace d88unpack

#endif  // TOOL_LOADED_VOLUME_H_
