// The one FAT12 volume geometry the tool reads, the process-wide buffers a
// volume is loaded into, and the two steps run on every image: loading and
// listing-with-extraction.
//
// Geometry: 80 tracks (40 cylinders x 2 heads, track t at cylinder t / 2, head
// t % 2), records 1 to 5 of 1024 bytes (size code 3) per track. The FAT is
// record 2 of track 1, the root directory records 3 to 5 of track 1. Clusters
// are sectors numbered from 0 in track order starting at track 0, record 1,
// with cluster c at sector c - 2, so clusters 2 to 401 cover the whole disk.
#ifndef TOOL_VOLUME_H_
#define TOOL_VOLUME_H_

#include <array>
#include <cstdint>
#include <cstdio>

#include "d88/d88_reader.h"

namespace d88unpack {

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

constexpr int32_t kDirectoryEntrySize = 32;
constexpr int32_t kRootEntries = 96;
constexpr int32_t kRootDirectorySize = kRootEntries * kDirectoryEntrySize;

constexpr int32_t kDiskAreaSize = kTracks * kTrackSize;
constexpr int32_t kFirstCluster = 2;
constexpr int32_t kLastCluster = kFirstCluster + kDiskAreaSize / kSectorSize - 1;

// The only FAT value that ends a cluster chain. FAT12 also reserves 0xFF8 to
// 0xFFE as end marks, but the disks this tool reads use 0xFFF alone, and the
// others are followed like any cluster number.
constexpr uint16_t kEndOfChain = 0xFFF;

using FatTable = std::array<uint16_t, kFatEntries>;
using RootDirectory = std::array<uint8_t, kRootDirectorySize>;
// The disk in track order: track t at byte t * kTrackSize, so cluster c at
// byte (c - 2) * kSectorSize. Track 0 is never loaded and stays zero.
using DiskArea = std::array<uint8_t, kDiskAreaSize>;

// What one image's volume is loaded into. A run keeps one instance for all its
// images and never clears it: each load overwrites only what its reads deliver,
// so a sector missing from an image keeps the previous image's bytes.
struct VolumeBuffers {
  std::array<uint8_t, kFatSectorSize> fatSector{};
  FatTable fatTable{};
  RootDirectory rootDirectory{};
  DiskArea diskArea{};
};

// Unpacks the 12-bit FAT entries of `fatSector` into `fatTable`: group g of
// bytes b0 b1 b2 gives entry 2g = b0 | (b1 & 0x0F) << 8 and entry 2g + 1 =
// b1 >> 4 | b2 << 4.
void unpackFat(const std::array<uint8_t, kFatSectorSize>& fatSector,
               FatTable& fatTable);

// Loads the volume of the image currently selected in `reader` into `volume`:
// the FAT sector, the three root-directory sectors and tracks 1 to 79, then
// unpacks the FAT. The reader's sector range must be kFirstRecord to
// kLastRecord. Read failures are not reported: a read that stops early leaves
// the rest of its buffer as it was. The FAT table is always recomputed.
void loadVolume(d88::D88Reader& reader, VolumeBuffers& volume);

// Walks the root directory of the loaded volume: prints a listing line for
// every entry in use to `listing` and writes every plain file into the current
// working directory under its 8.3 name, following its cluster chain. Damaged
// entries (an unsafe name, a broken chain) are reported on `messages` and the
// walk goes on.
//
// Returns false after a file could not be created, written or closed; the
// write-failure message has then been printed on `messages` and the walk has
// stopped. Returns true otherwise.
bool listAndExtract(const VolumeBuffers& volume, std::FILE* listing,
                    std::FILE* messages);

}  // namespace d88unpack

#endif  // TOOL_VOLUME_H_
