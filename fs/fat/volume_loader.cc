#include "fs/fat/volume_loader.h"

#include <algorithm>
#include <cstring>

namespace d88fs {
namespace fat {

void clearVolumeBuffers(VolumeBuffers& volume) {
  volume.fatSector.fill(0);
  volume.fatTable.fill(0);
  volume.rootDirectory.fill(0);
  volume.diskArea.fill(0);
  volume.inPlace.fill(nullptr);
}

uint8_t* VolumeBuffers::ownSector(int32_t sector) {
  uint8_t* const own = diskArea.data() + sector * kSectorSize;
  const uint8_t*& bytes = inPlace[static_cast<size_t>(sector)];
  if (bytes != nullptr) std::memcpy(own, bytes, kSectorSize);
  bytes = nullptr;
  return own;
}

namespace {

// Reads `length` bytes from records `record`, `record` + 1, ... of track
// slot `track`, each of kSectorSize bytes (the last one asked only for the
// remainder), and returns the bytes of the whole sectors delivered before
// the first that is missing or comes back short; the short one's own bytes
// are stored nonetheless. The rest of `destination` is untouched. Every run
// this geometry reads lies within one track.
int32_t readRun(d88::DiskSource& source, int32_t track, int32_t record, uint8_t* destination,
                int32_t length) {
  int32_t done = 0;
  while (done < length) {
    const int32_t chunk = std::min(kSectorSize, length - done);
    if (source.readSector(track, record, kSizeCode, destination + done, chunk) < chunk) {
      return done;
    }
    done += chunk;
    ++record;
  }
  return done;
}

// Loads track `track` (1 to kTracks - 1) as readRun() would read it into
// the disk area, and returns the bytes of the whole sectors it delivered
// before the first missing or short one (whose own bytes are stored). Where
// the container is seen in place a whole sector is taken where it lies;
// every other one is read into its place in diskArea, which first gets what
// the sector held (a sector an image holds short keeps the rest of what the
// images before it gave).
int32_t loadTrack(d88::DiskSource& source, int32_t track, VolumeBuffers& volume) {
  const int32_t first = track * (kLastRecord - kFirstRecord + 1);
  if (!source.inPlace()) {
    for (int32_t r = kFirstRecord; r <= kLastRecord; ++r) {
      volume.ownSector(first + r - kFirstRecord);
    }
    return readRun(source, track, kFirstRecord, volume.diskArea.data() + track * kTrackSize,
                   kTrackSize);
  }
  int32_t done = 0;
  for (int32_t r = kFirstRecord; r <= kLastRecord; ++r) {
    const int32_t sector = first + r - kFirstRecord;
    const uint8_t* const bytes = source.sectorInPlace(track, r, kSizeCode, kSectorSize);
    if (bytes != nullptr) {
      volume.inPlace[static_cast<size_t>(sector)] = bytes;
    } else if (source.readSector(track, r, kSizeCode, volume.ownSector(sector), kSectorSize) <
               kSectorSize) {
      break;
    }
    done += kSectorSize;
  }
  return done;
}

}  // namespace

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

LoadedSectors loadVolume(d88::DiskSource& source, VolumeBuffers& volume) {
  // Whatever a read could not deliver keeps the bytes of the image loaded
  // before (zeros for the first one).
  LoadedSectors loaded;
  loaded.fatBytes =
      readRun(source, kSystemTrack, kFatRecord, volume.fatSector.data(), kFatSectorSize);
  loaded.directoryBytes = readRun(source, kSystemTrack, kRootDirectoryRecord,
                                  volume.rootDirectory.data(), kRootDirectorySize);
  for (int32_t track = 1; track < kTracks; ++track) {
    loaded.trackBytes[track] = loadTrack(source, track, volume);
    for (int32_t r = kFirstRecord; r <= kLastRecord; ++r) {
      const int32_t sector = track * (kLastRecord - kFirstRecord + 1) + r - kFirstRecord;
      loaded.readErrors[static_cast<size_t>(sector)] = source.sectorReadError(track, r, kSizeCode);
    }
  }
  unpackFat(volume.fatSector, volume.fatTable);
  return loaded;
}

}  // namespace fat
}  // namespace d88fs
