// The 2D disks of 256-byte records that the disk BASICs of the X1 and the
// PC-8801 write: 40 cylinders, 2 heads, 16 records of 256 bytes per track.
#ifndef FS_TWO_D_H_
#define FS_TWO_D_H_

#include <cstdint>
#include <string>

#include "d88/disk_source.h"
#include "fs/entry.h"
#include "fs/volume.h"

namespace d88fs {

constexpr Geometry kTwoDGeometry = {40, 2, 16, 256, 40 * 2 * 16};
constexpr int32_t kTwoDRecordSize = 256;
constexpr int32_t kTwoDSizeCode = 1;
constexpr int32_t kTwoDRecordsPerTrack = 16;

// Whether the image selected in `source` is such a disk: slot 0 holds
// records 1 to 16 of size code 1 and none numbered above 16, and no slot
// from 80 on refers to track data. Other slots may be absent (a disk that
// only boots often has one track); the media byte is not consulted.
bool isTwoDImage(d88::DiskSource& source);

// A name field of these disks' directories (`size` bytes, space-padded):
// its bytes up to the first zero byte, trailing spaces trimmed.
std::string trimmedField(const uint8_t* bytes, int size);

// An entry named by these disks' name and extension fields: both trimmed
// (trimmedField), joined with a dot where the extension is not blank, of
// the machine's single-byte character set `set`, listed in `nameColumns`.
Entry namedEntry(const uint8_t* name, int nameSize, const uint8_t* extension, int extensionSize,
                 int32_t nameColumns, CharacterSet set);

// Whether the `size` bytes of a name field hold no byte below 0x20 and none
// equal to 0x7F, as every name these BASICs write.
bool isPrintableField(const uint8_t* bytes, int size);

}  // namespace d88fs

#endif  // FS_TWO_D_H_
