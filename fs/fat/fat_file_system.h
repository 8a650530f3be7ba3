// The FAT12 file systems: as a volume's boot sector describes it ("fat"),
// and the fixed geometry of the oldest disks ("fixed"), the fallback that
// bids least.
#ifndef FS_FAT_FAT_FILE_SYSTEM_H_
#define FS_FAT_FAT_FILE_SYSTEM_H_

#include <optional>
#include <vector>

#include "fs/fat/boot_volume.h"
#include "fs/fat/fixed_volume.h"
#include "fs/file_system.h"

namespace d88fs {

// Bids on an image whose boot sector holds a usable parameter block that
// the first track agrees with (readBootGeometry); more when the first FAT
// begins with the media byte, as FAT12 volumes write it.
class FatFileSystem : public FileSystem {
 public:
  static constexpr char kName[] = "fat";

  const char* name() const override { return kName; }
  Bid bid(d88::DiskSource& source) override;
  // Every sector of the geometry, read from zeros (BootVolume).
  const Volume* load(d88::DiskSource& source) override;

 private:
  BootVolume volume_;
};

// The fixed geometry (fixed_geometry.h), over buffers that keep what earlier
// images left: each pass() loads the image over them (loadVolume), and a
// sector missing from an image keeps the bytes of the one before.
//
// Bids 1 on every image. The bid is decisive on the disks this geometry has
// always read: slots 0 and 1 hold no record numbered above 5, and slot 1
// holds one of records 2 to 5 (the FAT and the root directory) of 1024 bytes
// (a track of kMostIdsLookedAt records or more is none of them).
// It finds nothing where the image delivers none of slot 1's records 2 to 5.
class FixedFileSystem : public FileSystem {
 public:
  static constexpr char kName[] = "fixed";

  // `buffers` stay owned by the caller and must outlive this.
  explicit FixedFileSystem(VolumeBuffers& buffers) : buffers_(buffers) {}

  const char* name() const override { return kName; }
  Bid bid(d88::DiskSource& source) override;
  void pass(d88::DiskSource& source) override;
  // Zeroes the buffers.
  void forget() override;
  // The buffers as the last pass() left them; never null.
  const Volume* load(d88::DiskSource& source) override;

  // Whether long-name entries, which later systems write, name the entries
  // after them; off unless set. The disks of this geometry predate them.
  void setLongNames(bool longNames) { longNames_ = longNames; }

 private:
  VolumeBuffers& buffers_;
  LoadedSectors loaded_;
  bool longNames_ = false;
  std::optional<FixedVolume> volume_;
};

}  // namespace d88fs

#endif  // FS_FAT_FAT_FILE_SYSTEM_H_
