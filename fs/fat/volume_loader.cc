#include "fs/fat/volume_loader.h"

namespace d88fs {

void clearVolumeBuffers(VolumeBuffers& volume) {
  volume.fatSector.fill(0);
  volume.fatTable.fill(0);
  volume.rootDirectory.fill(0);
  volume.diskArea.fill(0);
}

void unpackFat(const std::array<uint8_t, kFatSectorSize>& fatSector,
               FatTable& fatTable) {
  for (int32_t group = 0; group < kFatSectorSize / 3; ++group) {
    const uint8_t b0 = fatSector[3 * group];
    const uint8_t b1 = fatSector[3 * group + 1];
    const uint8_t b2 = fatSector[3 * group + 2];
    fatTable[2 * group] = static_cast<uint16_t>(b0 | (b1 & 0x0F) << 8);
    fatTable[2 * group + 1] = static_cast<uint16_t>(b1 >> 4 | b2 << 4);
  }
}

LoadedSectors loadVolume(d88::D88Reader& reader, VolumeBuffers& volume) {
  // Whatever a read could not deliver keeps the bytes of the image loaded
  // before (zeros for the first one).
  LoadedSectors loaded;
  loaded.fatBytes = reader.readSectors(kSystemTrack, kSystemTrack / 2, kSystemTrack % 2,
                                       kFatRecord, kSizeCode, volume.fatSector.data(),
                                       kFatSectorSize);
  loaded.directoryBytes = reader.readSectors(
      kSystemTrack, kSystemTrack / 2, kSystemTrack % 2, kRootDirectoryRecord, kSizeCode,
      volume.rootDirectory.data(), kRootDirectorySize);
  for (int32_t track = 1; track < kTracks; ++track) {
    loaded.trackBytes[track] =
        reader.readSectors(track, track / 2, track % 2, kFirstRecord, kSizeCode,
                           volume.diskArea.data() + track * kTrackSize, kTrackSize);
  }
  unpackFat(volume.fatSector, volume.fatTable);
  return loaded;
}

}  // namespace d88fs
