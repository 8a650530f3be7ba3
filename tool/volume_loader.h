// Loading one image's volume into the buffers of the geometry (volume.h).
#ifndef TOOL_VOLUME_LOADER_H_
#define TOOL_VOLUME_LOADER_H_

#include <array>
#include <cstdint>

#include "d88/d88_reader.h"
#include "tool/volume.h"

namespace d88unpack {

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

}  // namespace d88unpack

#endif  // TOOL_VOLUME_LOADER_H_
