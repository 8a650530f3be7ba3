// A small volume that its boot sector describes, for tests and fuzz seeds.
#ifndef TESTING_BOOT_IMAGE_H_
#define TESTING_BOOT_IMAGE_H_

#include "testing/d88_builder.h"

namespace d88test {

// The fields of a FAT12 boot sector's BIOS parameter block.
struct BootParameters {
  uint16_t sectorSize;
  uint8_t sectorsPerCluster;
  uint16_t reservedSectors;
  uint8_t fatCount;
  uint16_t rootEntries;
  uint16_t totalSectors;
  uint8_t media;
  uint16_t sectorsPerFat;
  uint16_t sectorsPerTrack;
  uint16_t heads;
};

// Writes `parameters` into the boot sector `sector` (at least 28 bytes) at
// their offsets: 11, 13, 14, 16, 17, 19, 21, 22, 24 and 26.
void putBootParameters(Bytes& sector, const BootParameters& parameters);

// The D88 image of a 2D 320 KB volume (512-byte sectors, 2 per cluster, 1
// reserved, 2 FATs of 1 sector, 112 root entries, 8 sectors per track, 2
// heads), cut to its first three cylinders. Its root directory holds
// "Long name.txt" (8.3 LONGNA~1.TXT, 10 bytes "long text\n") under intact
// long-name entries, SUB holding B.TXT ("bbb"), and FAR, whose 3000 bytes
// run from cluster 5 into cluster 100, which lies in a missing cylinder,
// and end there.
Bytes smallBootVolume();

// The image (media 2HD) of a whole 2HD volume as PC-98 disks hold it: 77
// cylinders, 2 heads, 8 sectors of 1024 bytes; 1 reserved sector, 2 FATs of
// 2 sectors, 192 root entries, media FE. Its root directory holds HELLO.TXT
// ("hello, 2HD\n", cluster 2, dated 1991-02-03 04:05:06).
Image pc98Volume();

}  // namespace d88test

#endif  // TESTING_BOOT_IMAGE_H_
