// The fixed FAT12 geometry that the oldest disks of this kind use, and the
// buffers a volume of it is loaded into (volume_loader.h) and read from
// (fixed_volume.h).
//
// Geometry: 80 tracks (40 cylinders x 2 heads, track t at cylinder t / 2, head
// t % 2), records 1 to 5 of 1024 bytes (size code 3) per track. The FAT is
// record 2 of track 1, the root directory records 3 to 5 of track 1. Clusters
// are sectors numbered from 0 in track order starting at track 0, record 1,
// with cluster c at sector c - 2, so clusters 2 to 401 cover the whole disk.
#ifndef FS_FAT_FIXED_GEOMETRY_H_
#define FS_FAT_FIXED_GEOMETRY_H_

#include <array>
#include <cstdint>

#include "fs/fat/fat_entry.h"

namespace d88fs {
namespace fat {

constexpr int32_t kSizeCode = 3;
constexpr int32_t kSectorSize = 1024;
constexpr int32_t kFirstRecord = 1;
constexpr int32_t kLastRecord = 5;
constexpr int32_t kTrackSize = kSectorSize * (kLastRecord - kFirstRecord + 1);
constexpr int32_t kTracks = 80;

// Track 1 (cylinder 0, head 1) holds the FAT and the root directory.
constexpr int32_t kSystemTrack = 1;
constexpr int32_t kFatRecord = 2;
constexpr int32_t kRootDirectoryRecord = 3;

// Only the first 1023 bytes of the FAT sector are used: 341 groups of three
// bytes, two 12-bit entries each.
constexpr int32_t kFatSectorSize = 1023;
constexpr int32_t kFatEntries = kFatSectorSize / 3 * 2;

constexpr int32_t kRootEntries = 96;
constexpr int32_t kRootDirectorySize = kRootEntries * kDirectoryEntrySize;

constexpr int32_t kDiskAreaSize = kTracks * kTrackSize;
constexpr int32_t kFirstCluster = 2;
constexpr int32_t kLastCluster = kFirstCluster + kDiskAreaSize / kSectorSize - 1;

// The only FAT value that ends a cluster chain. FAT12 also reserves 0xFF8 to
// 0xFFE as end marks, but the disks of this geometry use 0xFFF alone, and
// the others are followed like any cluster number.
constexpr uint16_t kEndOfChain = 0xFFF;

using FatTable = std::array<uint16_t, kFatEntries>;
using RootDirectory = std::array<uint8_t, kRootDirectorySize>;
// The disk in track order: track t at byte t * kTrackSize, so cluster c at
// byte (c - 2) * kSectorSize. Track 0 is never loaded and stays zero.
using DiskArea = std::array<uint8_t, kDiskAreaSize>;

constexpr int32_t kDiskSectors = kDiskAreaSize / kSectorSize;

// What one image's volume is loaded into. The fixed geometry keeps one
// instance for all the images of a source, zero at its start, and clears it
// only to start again: each load overwrites only what its reads deliver, so
// a sector missing from an image keeps the previous image's bytes. Its zero
// value is all zero bytes.
//
// A sector of the disk area is either its place in diskArea or, where the
// load found it whole in a container seen in place, those bytes of the
// container (inPlace, null for none): no copy is made of them. Such a
// pointer stays valid while the container the load read stays open.
struct VolumeBuffers {
  std::array<uint8_t, kFatSectorSize> fatSector{};
  FatTable fatTable{};
  RootDirectory rootDirectory{};
  DiskArea diskArea{};
  std::array<const uint8_t*, kDiskSectors> inPlace{};

  // The kSectorSize bytes of disk-area sector `sector` (0 to kDiskSectors - 1).
  const uint8_t* sector(int32_t sector) const {
    const uint8_t* const bytes = inPlace[static_cast<size_t>(sector)];
    return bytes != nullptr ? bytes : diskArea.data() + sector * kSectorSize;
  }
  // Sector `sector` as bytes of diskArea again, holding what it held.
  uint8_t* ownSector(int32_t sector);
};

// Sets every buffer to zero again.
void clearVolumeBuffers(VolumeBuffers& volume);

}  // namespace fat
}  // namespace d88fs

#endif  // FS_FAT_FIXED_GEOMETRY_H_
