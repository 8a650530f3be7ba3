// The fixed geometry (fixed_geometry.h) as a loaded volume: a view of the
// run's buffers and of what the last load delivered.
#ifndef FS_FAT_FIXED_VOLUME_H_
#define FS_FAT_FIXED_VOLUME_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "fs/fat/fixed_geometry.h"
#include "fs/fat/volume_loader.h"
#include "d88fs/volume.h"

namespace d88fs {
namespace fat {

// 40 cylinders, 2 heads, 5 records of 1024 bytes.
constexpr Geometry kFixedGeometry = {kTracks / 2, 2, kLastRecord - kFirstRecord + 1,
                                     kSectorSize, kDiskAreaSize / kSectorSize};

// The rules of the fixed geometry: only kEndOfChain (0xFFF) ends a chain;
// clusters 2 to kLastCluster are the disk; every cluster before the one
// whose FAT entry ends the chain gives kSectorSize bytes, and the rest of the
// size is taken from that cluster on, running on into the clusters that
// follow it on the disk, up to the disk's end. With `longNames`, long-name
// entries name the entries after them (fat_entry.h). Both `buffers` and
// `loaded` stay owned by the caller and must outlive the view.
class FixedVolume : public Volume {
 public:
  FixedVolume(const VolumeBuffers& buffers, const LoadedSectors& loaded, bool longNames = false)
      : buffers_(buffers), loaded_(loaded), longNames_(longNames) {}

  Geometry geometry() const override { return kFixedGeometry; }
  bool entries(const Entry* directory, std::vector<Entry>* entries) const override;
  void fileBytes(const Entry& entry, FileBytes* bytes) const override;
  void sectorsOf(const BytePiece& piece, std::vector<VolumeSector>* sectors) const override;
  std::vector<MissingSystemSector> missingSystemSectors() const override;

  // Every cluster of the directory's chain, whole, in order; broken where
  // the chain leaves the volume or comes back to a cluster it has passed.
  void directoryBytes(const Entry& directory, FileBytes* bytes) const override;

 private:
  // The disk-area sector whose bytes hold `bytes`, in the disk area or seen
  // in place; -1 for none.
  int32_t sectorAt(const uint8_t* bytes) const;

  // The sectors seen in place, by where their bytes lie: made when first
  // needed.
  mutable std::vector<std::pair<const uint8_t*, int32_t>> inPlaceOrder_;
  const VolumeBuffers& buffers_;
  const LoadedSectors& loaded_;
  const bool longNames_;
};

}  // namespace fat
}  // namespace d88fs

#endif  // FS_FAT_FIXED_VOLUME_H_
