#include "tool/raw_image.h"

#include <algorithm>
#include <cstddef>

#include "d88fs/sector_image.h"

namespace d88unpack {

void readRawImage(d88::DiskSource& source, const d88fs::Geometry& geometry, RawImage* image) {
  d88fs::SectorImage sectors;
  sectors.load(source, geometry);
  image->bytes.assign(sectors.bytes.data(), sectors.bytes.data() + sectors.bytes.size());
  image->missing.clear();
  for (int32_t sector = 0; sector < geometry.sectorCount; ++sector) {
    if (!sectors.sectorLoaded(sector)) image->missing.push_back(geometry.placeOf(sector));
  }
}

void readRecordDump(d88::DiskSource& source, RawImage* image) {
  image->bytes.clear();
  image->missing.clear();
  std::vector<d88::RecordHeader> headers(65535);
  std::vector<uint8_t> data;
  // Tracks may share records; a dump is never larger than the file.
  const size_t most = static_cast<size_t>(std::max<int64_t>(source.fileSize(), 0));
  for (int32_t slot = 0; slot < d88::kTrackSlots && image->bytes.size() < most; ++slot) {
    data.clear();
    const int32_t count =
        source.recordHeaders(slot, headers.data(), static_cast<int32_t>(headers.size()), &data);
    std::vector<size_t> offsets;
    size_t offset = 0;
    std::vector<int32_t> order;
    for (int32_t k = 0; k < count; ++k) {
      offsets.push_back(offset);
      offset += static_cast<size_t>(headers[static_cast<size_t>(k)].dataAvailable);
      order.push_back(k);
    }
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      return headers[static_cast<size_t>(a)].r < headers[static_cast<size_t>(b)].r;
    });
    for (const int32_t k : order) {
      const d88::RecordHeader& record = headers[static_cast<size_t>(k)];
      const auto from = data.begin() + static_cast<std::ptrdiff_t>(offsets[static_cast<size_t>(k)]);
      if (image->bytes.size() + static_cast<size_t>(record.dataAvailable) > most) break;
      image->bytes.insert(image->bytes.end(), from, from + record.dataAvailable);
      if (record.dataAvailable < record.dataSize) image->missing.push_back({slot, record.r});
    }
  }
}

}  // namespace d88unpack
