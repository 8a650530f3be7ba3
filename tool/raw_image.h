// --raw: each selected image written as a plain sector image, the form other
// tools (FAT tools, emulators) open.
#ifndef TOOL_RAW_IMAGE_H_
#define TOOL_RAW_IMAGE_H_

#include <cstdint>
#include <vector>

#include "d88/disk_source.h"
#include "d88fs/volume.h"

namespace d88unpack {

// The sectors of one image in logical order, and those that it lacks.
struct RawImage {
  std::vector<uint8_t> bytes;
  std::vector<d88fs::SectorPlace> missing;
};

// Reads every sector of `geometry`, sectorCount of them, from the image selected
// in `source`, from zeros: sector s at byte s x sectorSize. A sector that the
// image lacks, or holds short, stays zero (a short one keeps the bytes it
// has) and is listed as missing.
void readRawImage(d88::DiskSource& source, const d88fs::Geometry& geometry, RawImage* image);

// Reads every record of every track of the image selected in `source`, for
// an image no file system reads: the tracks in slot order, the records of a
// track sorted by R (records of equal R in the order stored), each as many
// bytes as it holds, up to the file's size (tracks may share records). A
// record whose data the file cuts short is listed as missing.
void readRecordDump(d88::DiskSource& source, RawImage* image);

}  // namespace d88unpack

#endif  // TOOL_RAW_IMAGE_H_
