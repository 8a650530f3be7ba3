#include "tool/raw_image.h"

#include "tool/volume.h"

namespace d88unpack {

void readRawImage(d88::D88Reader& reader, bool bootSector, BootVolume& boot, RawImage* image) {
  image->missing.clear();
  image->fromBootSector = bootSector && boot.load(reader);
  if (image->fromBootSector) {
    image->bytes = boot.sectors();
    image->missing = boot.missingSectors();
    return;
  }
  image->bytes.assign(static_cast<size_t>(kTracks) * kTrackSize, 0);
  for (int32_t track = 0; track < kTracks; ++track) {
    for (int32_t record = kFirstRecord; record <= kLastRecord; ++record) {
      uint8_t* const destination = image->bytes.data() + track * kTrackSize +
                                   (record - kFirstRecord) * kSectorSize;
      if (reader.readSector(track, track / 2, track % 2, record, kSizeCode, destination,
                            kSectorSize) != kSectorSize) {
        image->missing.push_back({track, record});
      }
    }
  }
}

}  // namespace d88unpack
