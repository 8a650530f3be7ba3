// --raw: each selected image written as a plain sector image, the form other
// tools (FAT tools, emulators) open.
#ifndef TOOL_RAW_IMAGE_H_
#define TOOL_RAW_IMAGE_H_

#include <cstdint>
#include <vector>

#include "d88/d88_reader.h"
#include "tool/boot_volume.h"
#include "tool/loaded_volume.h"

namespace d88unpack {

// The sectors of one image in logical order, and those that it lacks.
struct RawImage {
  std::vector<uint8_t> bytes;
  std::vector<SectorPlace> missing;
  bool fromBootSector = false;
};

// Reads every sector of the image selected in `reader`, from zeros: with
// `bootSector` and a usable parameter block, the sectors it describes (read
// through `boot`); otherwise the fixed geometry's, tracks 0 to 79, records 1
// to 5 of 1024 bytes. A sector that the image lacks, or holds short, stays
// zero (a short one keeps the bytes it has) and is listed as missing.
void readRawImage(d88::D88Reader& reader, bool bootSector, BootVolume& boot, RawImage* image);

}  // namespace d88unpack

#endif  // TOOL_RAW_IMAGE_H_
