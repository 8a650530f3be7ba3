/*
 * Derives a sector size code, a printable form and sector places from a disk's geometry.
 */
#include "d88fs/volume.h"

namespace d88fs {

int32_t Geometry::sizeCode() const {
  // Sizes between powers round up; 1024 gives 3, and 8 is the ceiling.
  int32_t code = 0;
  while ((128 << code) < sectorSize && code < 8) ++code;
  return code;
}

std::string Geometry::text() const {
  return std::to_string(cylinders) + "x" + std::to_string(heads) + "x" +
         std::to_string(sectorsPerTrack) + "x" + std::to_string(sectorSize);
}

SectorPlace Geometry::placeOf(int32_t sector) const {
  const int32_t cylinder = sector / (sectorsPerTrack * heads);
  const int32_t head = sector / sectorsPerTrack % heads;
  // Two slots per cylinder even with one head, which then uses even slots only; records count from
  // 1.
  return {2 * cylinder + head, sector % sectorsPerTrack + 1};
}

}  // namespace d88fs
