// The FAT12 file systems: as a volume's boot sector describes it ("fat"),
// and the fixed geometry of the oldest disks ("fixed"), the fallback that
// bids least.
#ifndef FS_FAT_FAT_FILE_SYSTEM_H_
#define FS_FAT_FAT_FILE_SYSTEM_H_

#include <memory>
#include <optional>
#include <vector>

#include "fs/fat/boot_volume.h"
#include "fs/fat/fixed_volume.h"
#include "d88fs/file_system.h"

namespace d88fs {
namespace fat {

// Bids on an image whose boot sector holds a usable parameter block that
// the first track agrees with (readBootGeometry): 20, more when the first
// FAT begins with the media byte, as FAT12 volumes write it. Without one,
// 15 where the media byte gives the layout (readMediaGeometry): above the
// 2D disks' BASICs that bid below every boot sector, whose records of 256
// bytes no layout of the table has.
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

// The fixed geometry (fixed_geometry.h), the fallback, over buffers of its
// own that keep what earlier images left: a sector missing from an image
// keeps the bytes of the one before, as the disks of this geometry have
// always been read. Loading image n of a source loads every image before it
// first, in order, where they have not been; a source other than the last
// one, or an image before the last one loaded, starts again from zeros.
//
// Bids 1 on every image. It claims the disks this geometry has always read:
// slots 0 and 1 hold no record numbered above 5, and slot 1 holds one of
// records 2 to 5 (the FAT and the root directory) of 1024 bytes (a track
// of kMostIdsLookedAt records or more is none of them). It finds nothing
// where it does not claim the image (its first tracks show another layout)
// or the image delivers none of slot 1's records 2 to 5.
class FixedFileSystem : public FallbackFileSystem {
 public:
  static constexpr char kName[] = "fixed";

  // The buffers are claimed by the first load, zero, their pages as loads
  // write them: bidding and claiming need none. A load throws
  // std::bad_alloc when the memory cannot be had.
  FixedFileSystem() = default;

  const char* name() const override { return kName; }
  Bid bid(d88::DiskSource& source) override;
  bool claims(d88::DiskSource& source) override;
  bool findsNothing(d88::DiskSource& source) override;
  // The buffers as the images up to the selected one leave them; null only
  // with no selected image.
  const Volume* load(d88::DiskSource& source) override;
  // The selected image alone, over zeroed buffers, long-name entries naming
  // the entries after them (as -b has always read every volume).
  const Volume* loadAlone(d88::DiskSource& source) override;

 private:
  struct FreeBuffers {
    void operator()(VolumeBuffers* buffers) const;
  };

  // Zeroes the buffers: no image is loaded.
  void forget();
  // Loads the selected image over the buffers, claiming them first where
  // no load has.
  void loadOver(d88::DiskSource& source);

  std::unique_ptr<VolumeBuffers, FreeBuffers> buffers_;
  LoadedSectors loaded_;
  // The source whose images the buffers hold, and the first of its images
  // not loaded yet (0: none loaded; -1: the buffers hold one image alone).
  const d88::DiskSource* source_ = nullptr;
  int32_t nextImage_ = 0;
  // No load has written to the buffers since they were zero: fresh ones
  // need no clearing, which would claim every page of them.
  bool zero_ = true;
  std::optional<FixedVolume> volume_;
};

}  // namespace fat
}  // namespace d88fs

#endif  // FS_FAT_FAT_FILE_SYSTEM_H_
