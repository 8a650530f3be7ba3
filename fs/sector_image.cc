/*
 * Copies a disk into one contiguous buffer in the geometry's sector order, noting for each sector
 * whether it came whole and whether it had a read error. sectorsOf maps a piece of that buffer
 * back to sectors, so it needs the geometry used for the load.
 */
#include "d88fs/sector_image.h"

#include <algorithm>
#include <cstring>

namespace d88fs {

void SectorImage::load(d88::DiskSource& source, const Geometry& geometry) {
  const size_t size = static_cast<size_t>(geometry.sectorSize);
  const int32_t sizeCode = geometry.sizeCode();
  // Fresh bytes are zero already; bytes an earlier load wrote get zeros
  // where this load's reads deliver nothing.
  const bool zero = bytes.claim(static_cast<size_t>(geometry.sectorCount) * size);
  loaded.assign(static_cast<size_t>(geometry.sectorCount), false);
  readErrors.assign(static_cast<size_t>(geometry.sectorCount), false);
  for (int32_t sector = 0; sector < geometry.sectorCount; ++sector) {
    const SectorPlace place = geometry.placeOf(sector);
    uint8_t* const destination = bytes.data() + static_cast<size_t>(sector) * size;
    const int32_t got = source.readSector(place.track, place.record, sizeCode, destination,
                                          geometry.sectorSize);
    loaded[static_cast<size_t>(sector)] = got == geometry.sectorSize;
    if (got > 0 && source.sectorReadError(place.track, place.record, sizeCode)) {
      readErrors[static_cast<size_t>(sector)] = true;
    }
    if (!zero && got < geometry.sectorSize) {
      // A negative result counts as no bytes. With 128-byte sectors, a read of 50 bytes gets its
      // last 78 cleared.
      const size_t kept = static_cast<size_t>(std::max(got, 0));
      std::memset(destination + kept, 0, size - kept);
    }
  }
}

void SectorImage::sectorsOf(const BytePiece& piece, const Geometry& geometry,
                            std::vector<VolumeSector>* sectors) const {
  // With no bytes there is no last byte, and `size - 1` below would wrap.
  if (piece.size == 0) return;
  // The piece must point into `bytes`. With 256-byte sectors, 100 bytes at offset 200 end at 299
  // and so touch sectors 0 and 1.
  const size_t first = static_cast<size_t>(piece.bytes - bytes.data());
  const size_t last = first + piece.size - 1;
  const size_t size = static_cast<size_t>(geometry.sectorSize);
  for (size_t number = first / size; number <= last / size; ++number) {
    const int32_t sector = static_cast<int32_t>(number);
    sectors->push_back(
        {geometry.placeOf(sector), sectorLoaded(sector), readErrors[static_cast<size_t>(sector)]});
  }
}

}  // namespace d88fs
