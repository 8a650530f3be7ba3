#include "testing/boot_image.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "testing/fat_volume.h"

namespace d88test {

Bytes smallBootVolume() {
  Bytes raw(3 * 16 * 512, 0);
  d88test::putLe16(raw, 11, 512);
  raw[13] = 2;
  d88test::putLe16(raw, 14, 1);
  raw[16] = 2;
  d88test::putLe16(raw, 17, 112);
  d88test::putLe16(raw, 19, 640);
  raw[21] = 0xFF;
  d88test::putLe16(raw, 22, 1);
  d88test::putLe16(raw, 24, 8);
  d88test::putLe16(raw, 26, 2);
  // FAT: media, then clusters 2 (file), 3 (directory), 4 (its file), 5 -> 100.
  const size_t fat = 512;
  const uint8_t fatBytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x4F, 0x06};
  for (size_t copy = 0; copy < 2; ++copy) {
    std::copy(std::begin(fatBytes), std::end(fatBytes), raw.begin() + static_cast<long>(fat + 512 * copy));
  }
  const size_t root = 3 * 512;
  Bytes longName(32, 0xFF);
  longName[0] = 0x41;
  longName[11] = 0x0F;
  longName[12] = 0;
  const Bytes shortEntry = d88test::directoryEntry("LONGNA~1", "TXT", 0x20, 2, 10);
  uint8_t sum = 0;
  for (int i = 0; i < 11; ++i) sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + shortEntry[i]);
  longName[13] = sum;
  const std::string name = "Long name.txt";
  const int offsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  for (int i = 0; i < 13; ++i) d88test::putLe16(longName, static_cast<size_t>(offsets[i]), static_cast<uint16_t>(name[i]));
  longName[26] = longName[27] = 0;
  const Bytes entries[] = {longName, shortEntry,
                           d88test::directoryEntry("SUB", "", 0x10, 3, 0),
                           d88test::directoryEntry("FAR", "", 0x20, 5, 3000)};
  for (size_t i = 0; i < 4; ++i) {
    std::copy(entries[i].begin(), entries[i].end(), raw.begin() + static_cast<long>(root + 32 * i));
  }
  const size_t data = (1 + 2 + 7) * 512;  // reserved, FATs, root directory
  std::copy_n("long text\n", 10, raw.begin() + static_cast<long>(data));
  const Bytes inner = d88test::directoryEntry("B", "TXT", 0x20, 4, 3);
  std::copy(inner.begin(), inner.end(), raw.begin() + static_cast<long>(data + 1024));
  std::copy_n("bbb", 3, raw.begin() + static_cast<long>(data + 2048));
  return d88test::buildImage(d88test::imageFromRaw(raw, 2, 8, 2));
}

}  // namespace d88test
