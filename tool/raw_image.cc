#include "tool/raw_image.h"

#include "fs/sector_image.h"

namespace d88unpack {

void readRawImage(d88::D88Reader& reader, const d88fs::Geometry& geometry, RawImage* image) {
  d88fs::SectorImage sectors;
  sectors.load(reader, geometry);
  image->bytes = std::move(sectors.bytes);
  image->missing.clear();
  for (int32_t sector = 0; sector < geometry.sectorCount; ++sector) {
    if (!sectors.sectorLoaded(sector)) image->missing.push_back(geometry.placeOf(sector));
  }
}

}  // namespace d88unpack
