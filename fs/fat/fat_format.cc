#include "fs/fat/fat_format.h"

#include <algorithm>
#include <cstring>

#include "d88/d88_format.h"

namespace d88fs {
namespace fat {

namespace {

constexpr uint8_t kFill = 0xE5;

// The message beside the boot code. It is not shown: the code only halts.
constexpr char kBootMessage[] = "This disk has no system on it.\r\n";

// Logical sector `sector` of a disk of `layout` in `image`.
uint8_t* logicalSector(HeldImage& image, const FatLayout& layout, int32_t sector) {
  const int32_t perCylinder = layout.sectorsPerTrack * layout.heads;
  const int32_t cylinder = sector / perCylinder;
  const int32_t head = (sector / layout.sectorsPerTrack) % layout.heads;
  const int32_t record = sector % layout.sectorsPerTrack + 1;
  return image.sector(2 * cylinder + head, record, layout.sizeCode, 128 << layout.sizeCode);
}

}  // namespace

void writeHaltingBootCode(uint8_t* sector) {
  // cli; hlt; jmp back to the hlt.
  const uint8_t code[] = {0xFA, 0xF4, 0xEB, 0xFD};
  uint8_t* const at = sector + kBootCodeOffset;
  std::fill(at, sector + kBootCodeEnd, uint8_t{0});
  std::memcpy(at, code, sizeof code);
  std::memcpy(at + sizeof code, kBootMessage, sizeof kBootMessage - 1);
}

FormattedDisk formatFat(const FatLayout& layout, uint32_t serial) {
  FormattedDisk disk;
  disk.geometry = {layout.cylinders, layout.heads, layout.sectorsPerTrack, layout.sizeCode};
  disk.media = layout.d88Media;
  disk.image = regularImage(disk.geometry, kFill);
  const int32_t sectorSize = disk.geometry.sectorSize();
  const int32_t totalSectors = layout.cylinders * layout.heads * layout.sectorsPerTrack;
  const int32_t rootSectors = (layout.rootEntries * 32 + sectorSize - 1) / sectorSize;
  const int32_t fatCount = 2;
  const int32_t reserved = 1;

  uint8_t* const boot = logicalSector(disk.image, layout, 0);
  std::fill(boot, boot + sectorSize, uint8_t{0});
  const uint8_t jump[] = {0xEB, 0x3C, 0x90};
  std::memcpy(boot, jump, sizeof jump);
  std::memcpy(boot + 3, "D88PACK ", 8);
  d88::writeLe16(boot + 11, static_cast<uint16_t>(sectorSize));
  boot[13] = static_cast<uint8_t>(layout.sectorsPerCluster);
  d88::writeLe16(boot + 14, static_cast<uint16_t>(reserved));
  boot[16] = static_cast<uint8_t>(fatCount);
  d88::writeLe16(boot + 17, static_cast<uint16_t>(layout.rootEntries));
  d88::writeLe16(boot + 19, static_cast<uint16_t>(totalSectors));
  boot[21] = layout.media;
  d88::writeLe16(boot + 22, static_cast<uint16_t>(layout.sectorsPerFat));
  d88::writeLe16(boot + 24, static_cast<uint16_t>(layout.sectorsPerTrack));
  d88::writeLe16(boot + 26, static_cast<uint16_t>(layout.heads));
  // The extended block: drive 0, its signature, serial, label and type.
  boot[38] = 0x29;
  d88::writeLe32(boot + 39, serial);
  std::memcpy(boot + 43, "NO NAME    ", 11);
  std::memcpy(boot + 54, "FAT12   ", 8);
  writeHaltingBootCode(boot);
  boot[510] = 0x55;
  boot[511] = 0xAA;

  // Every FAT and root sector empty; each FAT begins with the media byte
  // and the end mark of cluster 1.
  for (int32_t s = reserved; s < reserved + fatCount * layout.sectorsPerFat + rootSectors; ++s) {
    uint8_t* const sector = logicalSector(disk.image, layout, s);
    std::fill(sector, sector + sectorSize, uint8_t{0});
    if (s < reserved + fatCount * layout.sectorsPerFat && (s - reserved) % layout.sectorsPerFat == 0) {
      sector[0] = layout.media;
      sector[1] = 0xFF;
      sector[2] = 0xFF;
    }
  }
  return disk;
}

}  // namespace fat
}  // namespace d88fs
