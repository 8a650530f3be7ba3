// Loading one image's volume into the buffers of the geometry (volume.h).
#ifndef FS_FAT_VOLUME_LOADER_H_
#define FS_FAT_VOLUME_LOADER_H_

#include <array>
#include <cstdint>

#include "d88/disk_source.h"
#include "fs/fat/fixed_geometry.h"

namespace d88fs {
namespace fat {

// Unpacks the 12-bit FAT entries of `fatSector` into `fatTable`: group g of
// bytes b0 b1 b2 gives entry 2g = b0 | (b1 & 0x0F) << 8 and entry 2g + 1 =
// b1 >> 4 | b2 << 4.
void unpackFat(const std::array<uint8_t, kFatSectorSize>& fatSector,
               FatTable& fatTable);

// What one load delivered: the counts that its reads returned, for the FAT
// sector (kFatSectorSize when it was read whole), the root directory and
// each track (kTrackSize when whole; track 0 is never loaded and stays 0). A
// count covers the whole sectors read before the first one that is missing
// or short, so sector k (from 0) of a read was loaded from this image
// exactly when k < count / kSectorSize.
struct LoadedSectors {
  int32_t fatBytes = 0;
  int32_t directoryBytes = 0;
  std::array<int32_t, kTracks> trackBytes{};
  // Per disk-area sector: the record it was read from carries a read-error
  // status (d88::isReadError).
  std::array<bool, kDiskSectors> readErrors{};

  // Whether the disk area's byte at `offset` (0 to kDiskAreaSize - 1) lies
  // in a sector loaded from this image.
  bool loadedAt(int32_t offset) const {
    const int32_t track = offset / kTrackSize;
    return offset % kTrackSize / kSectorSize < trackBytes[track] / kSectorSize;
  }
};

// Loads the volume of the image currently selected in `source` into `volume`:
// the FAT sector, the three root-directory sectors and tracks 1 to 79, then
// unpacks the FAT. Where the source sees the file in place, a whole sector
// of the tracks is taken where it lies (VolumeBuffers::inPlace). A read
// that stops early leaves the rest of its buffer as it was; what was loaded
// is returned, and nothing is reported. The FAT table is always recomputed.
LoadedSectors loadVolume(d88::DiskSource& source, VolumeBuffers& volume);

}  // namespace fat
}  // namespace d88fs

#endif  // FS_FAT_VOLUME_LOADER_H_
