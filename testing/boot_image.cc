/*
 * Fills a zeroed raw sector image with a boot sector, two equal FAT copies, a root directory and
 * file data, then cuts it into D88 sectors through imageFromRaw. Each area's place is computed by
 * hand from the boot parameters, so changing a parameter means changing the offsets and FAT bytes
 * too. One volume is returned as built bytes, the other as an Image that a test can still alter.
 */
#include "testing/boot_image.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "testing/fat_volume.h"

namespace d88test {

// Writes at offsets from the start of `sector`, so a whole raw volume can be passed, as both
// builders here do.
void putBootParameters(Bytes& sector, const BootParameters& parameters) {
  putLe16(sector, 11, parameters.sectorSize);
  sector.at(13) = parameters.sectorsPerCluster;
  putLe16(sector, 14, parameters.reservedSectors);
  sector.at(16) = parameters.fatCount;
  putLe16(sector, 17, parameters.rootEntries);
  putLe16(sector, 19, parameters.totalSectors);
  sector.at(21) = parameters.media;
  putLe16(sector, 22, parameters.sectorsPerFat);
  putLe16(sector, 24, parameters.sectorsPerTrack);
  putLe16(sector, 26, parameters.heads);
}

Bytes smallBootVolume() {
  // Holds 48 sectors while the parameters declare 640. Cluster 100 would start at sector 10 + 98 x
  // 2 = 206, past the end.
  Bytes raw(3 * 16 * 512, 0);
  putBootParameters(raw, {512, 2, 1, 2, 112, 640, 0xFF, 1, 8, 2});
  // FAT: media, then clusters 2 (file), 3 (directory), 4 (its file), 5 -> 100.
  const size_t fat = 512;
  // Two 12-bit entries share three bytes: the last three, FF 4F 06, give entry 4 = FFF and entry 5
  // = 064, which is 100.
  const uint8_t fatBytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x4F, 0x06};
  for (size_t copy = 0; copy < 2; ++copy) {
    std::copy(std::begin(fatBytes), std::end(fatBytes), raw.begin() + static_cast<long>(fat + 512 * copy));
  }
  const size_t root = 3 * 512;
  const Bytes shortEntry = d88test::directoryEntry("LONGNA~1", "TXT", 0x20, 2, 10);
  // The 13 characters exactly fill one long-name entry, which must stand directly before the short
  // entry whose checksum it carries.
  const Bytes longName =
      longNameEntry("Long name.txt", 1, true, longNameChecksum(shortEntry));
  const Bytes entries[] = {longName, shortEntry,
                           d88test::directoryEntry("SUB", "", 0x10, 3, 0),
                           d88test::directoryEntry("FAR", "", 0x20, 5, 3000)};
  for (size_t i = 0; i < 4; ++i) {
    std::copy(entries[i].begin(), entries[i].end(), raw.begin() + static_cast<long>(root + 32 * i));
  }
  const size_t data = (1 + 2 + 7) * 512;  // reserved, FATs, root directory
  std::copy_n("long text\n", 10, raw.begin() + static_cast<long>(data));
  const Bytes inner = d88test::directoryEntry("B", "TXT", 0x20, 4, 3);
  // Cluster n starts at data + (n - 2) x 1024, so cluster 3 is at +1024 and cluster 4 at +2048.
  std::copy(inner.begin(), inner.end(), raw.begin() + static_cast<long>(data + 1024));
  std::copy_n("bbb", 3, raw.begin() + static_cast<long>(data + 2048));
  return d88test::buildImage(d88test::imageFromRaw(raw, 2, 8, 2));
}

Image pc98Volume() {
  Bytes raw(77 * 2 * 8 * 1024, 0);
  putBootParameters(raw, {1024, 1, 1, 2, 192, 77 * 2 * 8, 0xFE, 2, 8, 2});
  const uint8_t fatBytes[] = {0xFE, 0xFF, 0xFF, 0xFF, 0x0F};  // cluster 2 ends its chain
  for (size_t copy = 0; copy < 2; ++copy) {
    std::copy(std::begin(fatBytes), std::end(fatBytes),
              raw.begin() + static_cast<long>(1024 + 2 * 1024 * copy));
  }
  const size_t root = 5 * 1024;
  const Bytes entry = d88test::directoryEntry("HELLO", "TXT", 0x20, 2, 11, fatDate(1991, 2, 3),
                                              fatTime(4, 5, 6));
  std::copy(entry.begin(), entry.end(), raw.begin() + static_cast<long>(root));
  // Cluster 2 starts at sector 11: 1 reserved, 4 for the FATs and 192 x 32 / 1024 = 6 for the root
  // directory.
  std::copy_n("hello, 2HD\n", 11, raw.begin() + static_cast<long>(11 * 1024));
  return imageFromRaw(raw, 2, 8, 3, 0x20);
}

}  // namespace d88test
