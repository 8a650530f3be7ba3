// A FAT12 volume read as its boot sector describes it (-b).
//
// The boot sector is record 1 of cylinder 0, head 0 in track slot 0. Its BIOS
// parameter block (little-endian) holds at 11 the bytes per sector (16 bits),
// at 13 the sectors per cluster, at 14 the reserved sectors (16), at 16 the
// number of FATs, at 17 the root entries (16), at 19 the total sectors (16;
// 0 for the 32-bit count at 32), at 21 the media byte, at 22 the sectors per
// FAT (16), at 24 the sectors per track (16) and at 26 the heads (16). The
// standard layout follows: the FAT after the reserved sectors, the root
// directory after the FATs, cluster 2 at the first sector after it. Logical
// sector s lies at cylinder s / (spt x heads), head (s / spt) mod heads,
// record s mod spt + 1, in track slot 2 x cylinder + head, with the size code
// of the sector size.
#ifndef FS_FAT_BOOT_VOLUME_H_
#define FS_FAT_BOOT_VOLUME_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "d88/disk_source.h"
#include "d88fs/sector_image.h"
#include "d88fs/volume.h"

namespace d88fs {
namespace fat {

struct BootGeometry {
  int32_t sectorSize = 0;
  int32_t sizeCode = 0;  // N of the sectors' IDs: sectorSize == 128 << N
  int32_t sectorsPerCluster = 0;
  int32_t reservedSectors = 0;
  int32_t fatCount = 0;
  int32_t rootEntries = 0;
  int32_t totalSectors = 0;
  int32_t media = 0;
  int32_t sectorsPerFat = 0;
  int32_t sectorsPerTrack = 0;
  int32_t heads = 0;
  // Whether the layout comes from the media byte's table (media_byte.h),
  // the boot record holding no parameter block.
  bool byMediaByte = false;

  int32_t rootStart() const { return reservedSectors + fatCount * sectorsPerFat; }
  int32_t rootSectors() const {
    return (rootEntries * 32 + sectorSize - 1) / sectorSize;
  }
  int32_t dataStart() const { return rootStart() + rootSectors(); }
  int32_t clusterCount() const {
    return (totalSectors - dataStart()) / sectorsPerCluster;
  }
  int32_t cylinders() const {
    return (totalSectors + sectorsPerTrack * heads - 1) / (sectorsPerTrack * heads);
  }
  // The sector map: cylinders(), heads, sectorsPerTrack, sectorSize,
  // totalSectors.
  Geometry sectorMap() const {
    return {cylinders(), heads, sectorsPerTrack, sectorSize, totalSectors};
  }
  // Where logical sector `sector` lies.
  SectorPlace placeOf(int32_t sector) const { return sectorMap().placeOf(sector); }
};

// The largest volume read (4 MiB): well above every floppy format, and a
// bound on what a crafted parameter block can make the tool hold.
constexpr int64_t kMostVolumeBytes = int64_t{4} << 20;

// Reads the parameter block from the boot sector `sector` (`size` bytes, read
// from a record of size code `sizeCode`) into *geometry. False when it is no
// usable FAT12 parameter block: a sector size other than 128 << sizeCode (128
// to 1024), sectors per cluster not a power of two up to 128, no reserved
// sector, other than 1 or 2 FATs, no root entry or more than 4096, a media
// byte below 0xF0, 1 to 63 sectors per track, 1 or 2 heads, more cylinders
// than the 82 that a D88 image's track table holds, more than
// kMostVolumeBytes, no data cluster or more than FAT12's 4084, or FATs too
// small for the clusters.
bool parseBootGeometry(const uint8_t* sector, int32_t size, int32_t sizeCode,
                       BootGeometry* geometry);

// Reads the parameter block of the image selected in `source` into
// *geometry: the boot sector, record 1 of cylinder 0, head 0 in track slot 0
// (of the size code its ID has; where the track holds record 1 in several
// sizes, the first in track order that passes), when it holds a usable
// parameter block that the first track's sector IDs agree with (a record 1
// and a record `sectorsPerTrack` of the sector size, none beyond). False
// otherwise.
bool readBootGeometry(d88::DiskSource& source, BootGeometry* geometry);

// The volume of the image selected in `source`, when readBootGeometry()
// finds its geometry, or else readMediaGeometry() (media_byte.h); every
// sector read from zeros.
class BootVolume : public Volume {
 public:
  // Loads the selected image; false, holding nothing, when neither the boot
  // sector nor the media byte gives a layout.
  bool load(d88::DiskSource& source);

  Geometry geometry() const override { return geometry_.sectorMap(); }
  // Long-name entries name the entries after them (fat_entry.h).
  bool entries(const Entry* directory, std::vector<Entry>* entries) const override;
  void fileBytes(const Entry& entry, FileBytes* bytes) const override;
  // As FixedVolume's, under the standard chain rules.
  void directoryBytes(const Entry& directory, FileBytes* bytes) const override;
  void sectorsOf(const BytePiece& piece, std::vector<VolumeSector>* sectors) const override;
  // The sectors of every FAT copy and of the root directory the load did
  // not deliver; first, the boot record where the layout came from the
  // media byte and the first track holds no record 1.
  std::vector<MissingSystemSector> missingSystemSectors() const override;
  // The media byte, where it gave the layout.
  std::optional<uint8_t> layoutMediaByte() const override;

 private:
  // The root directory's bytes: rootEntries entries of 32 bytes.
  const uint8_t* rootDirectory() const;
  // The FAT value of `cluster` (2 to clusterCount + 1), from the first FAT.
  uint16_t next(int32_t cluster) const;
  const uint8_t* clusterBytes(int32_t cluster) const;

  BootGeometry geometry_;
  SectorImage image_;
  // Read by its media byte, and the first track holds no record 1.
  bool bootRecordMissing_ = false;
};

}  // namespace fat
}  // namespace d88fs

#endif  // FS_FAT_BOOT_VOLUME_H_
