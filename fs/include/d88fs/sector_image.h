// Every sector of a geometry read from an image into memory, from zeros: what
// the volumes of most file systems are read from, and what --raw writes.
#ifndef D88FS_SECTOR_IMAGE_H_
#define D88FS_SECTOR_IMAGE_H_

#include <cstdint>
#include <vector>

#include "d88/disk_source.h"
#include "d88fs/volume.h"
#include "d88fs/zeroed_bytes.h"

namespace d88fs {

struct SectorImage {
  // Logical sector s at byte s x sectorSize.
  ZeroedBytes bytes;
  // Per logical sector: whether the image delivered it whole, and whether
  // the record it holds carries a read-error status.
  std::vector<bool> loaded;
  std::vector<bool> readErrors;

  // Reads every sector of `geometry` (sectorCount of them, each a record of
  // its size code at the place its sector map gives) from the image selected
  // in `source`. A sector the image lacks stays zero; one it holds short
  // keeps the bytes it has, the rest zero; neither counts as loaded. A
  // record found whose status marks a read error is noted in readErrors. Pages
  // of the image that no load has written are not claimed.
  void load(d88::DiskSource& source, const Geometry& geometry);

  // Appends to *sectors the sectors that `piece`, bytes of this image read
  // with `geometry`, comes from, in order, whether each was loaded and
  // whether its record carries a read error.
  void sectorsOf(const BytePiece& piece, const Geometry& geometry,
                 std::vector<VolumeSector>* sectors) const;

  // Whether sector `sector` (0 to sectorCount - 1) was delivered whole.
  bool sectorLoaded(int32_t sector) const { return loaded[static_cast<size_t>(sector)]; }
};

}  // namespace d88fs

#endif  // D88FS_SECTOR_IMAGE_H_
