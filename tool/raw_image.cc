#include "tool/raw_image.h"

namespace d88unpack {

void readRawImage(d88::D88Reader& reader, const d88fs::Geometry& geometry, RawImage* image) {
  image->missing.clear();
  const int32_t count = geometry.sectorCount;
  const int32_t size = geometry.sectorSize;
  const int32_t sizeCode = geometry.sizeCode();
  image->bytes.assign(static_cast<size_t>(count) * static_cast<size_t>(size), 0);
  for (int32_t sector = 0; sector < count; ++sector) {
    const d88fs::SectorPlace place = geometry.placeOf(sector);
    uint8_t* const destination =
        image->bytes.data() + static_cast<size_t>(sector) * static_cast<size_t>(size);
    if (reader.readSector(place.track, place.track / 2, place.track % 2, place.record, sizeCode,
                          destination, size) != size) {
      image->missing.push_back(place);
    }
  }
}

}  // namespace d88unpack
