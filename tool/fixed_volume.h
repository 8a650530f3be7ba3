// The tool's fixed geometry (volume.h) as a loaded volume: a view of the
// run's buffers and of what the last load delivered.
#ifndef TOOL_FIXED_VOLUME_H_
#define TOOL_FIXED_VOLUME_H_

#include "tool/loaded_volume.h"
#include "tool/volume.h"
#include "tool/volume_loader.h"

namespace d88unpack {

// The rules of the fixed geometry: only kEndOfChain (0xFFF) ends a chain;
// clusters 2 to kLastCluster are the disk; every cluster before the one
// whose FAT entry ends the chain gives kSectorSize bytes, and the rest of the
// size is taken from that cluster on, running on into the clusters that
// follow it on the disk, up to the disk's end. Both stay owned by the caller
// and must outlive the view.
class FixedVolume : public LoadedVolume {
 public:
  FixedVolume(const VolumeBuffers& buffers, const LoadedSectors& loaded)
      : buffers_(buffers), loaded_(loaded) {}

  const uint8_t* rootDirectory() const override { return buffers_.rootDirectory.data(); }
  int32_t rootEntryCount() const override { return kRootEntries; }
  void fileBytes(const DirectoryEntry& entry, FileBytes* bytes) const override;
  bool directoryBytes(uint16_t startCluster, std::vector<uint8_t>* bytes) const override;
  void sectorsOf(const BytePiece& piece, std::vector<VolumeSector>* sectors) const override;
  std::vector<MissingSystemSector> missingSystemSectors() const override;

 private:
  const VolumeBuffers& buffers_;
  const LoadedSectors& loaded_;
};

}  // namespace d88unpack

#endif  // TOOL_FIXED_VOLUME_H_
