// The 2D disks of 256-byte records that the disk BASICs of the X1 and the
// PC-8801 write: 40 cylinders, 2 heads, 16 records of 256 bytes per track.
#ifndef FS_TWO_D_H_
#define FS_TWO_D_H_

#include "d88/d88_reader.h"
#include "fs/volume.h"

namespace d88fs {

constexpr Geometry kTwoDGeometry = {40, 2, 16, 256, 40 * 2 * 16};
constexpr int32_t kTwoDRecordSize = 256;
constexpr int32_t kTwoDSizeCode = 1;
constexpr int32_t kTwoDRecordsPerTrack = 16;

// Whether the image selected in `reader` is such a disk: slot 0 holds
// records 1 to 16 of size code 1 and none numbered above 16, and no slot
// from 80 on refers to track data. Other slots may be absent (a disk that
// only boots often has one track); the media byte is not consulted.
bool isTwoDImage(d88::D88Reader& reader);

}  // namespace d88fs

#endif  // FS_TWO_D_H_
