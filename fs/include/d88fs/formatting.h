// Freshly formatted disks of the file systems the layer writes, as each
// machine formats them: the records of the whole disk, every system record
// of the file system in place, no file.
#ifndef D88FS_FORMATTING_H_
#define D88FS_FORMATTING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "d88/disk_source.h"
#include "d88fs/held_image.h"

namespace d88fs {

enum class DiskFormat {
  kFat2HD,    // fat:2hd, the PC-98 2HD disk: 77 x 2 x 8 x 1024
  kFat2DD,    // fat:2dd, 640 KB: 80 x 2 x 8 x 512
  kFat720K,   // fat:720k: 80 x 2 x 9 x 512
  kFat1440K,  // fat:1440k: 80 x 2 x 18 x 512
  kHuBasic,   // hubasic (or hubasic:2d): 40 x 2 x 16 x 256
  kN88,       // n88 (or n88:2d): 40 x 2 x 16 x 256
};

// The format named `name` ("SYSTEM:MEDIA", or a system of one media alone);
// false, leaving *format untouched, for any other name.
bool findDiskFormat(const std::string& name, DiskFormat* format);

// The names findDiskFormat() takes, one per format, in the enum's order.
std::vector<std::string> diskFormatNames();

struct FormattedDisk {
  HeldImage image;
  d88::PlainGeometry geometry;
  uint8_t media = 0;  // the D88 media byte of its kind of disk
};

// A disk of `format`, formatted. A FAT boot sector takes `serial` as its
// volume serial number.
FormattedDisk formatDisk(DiskFormat format, uint32_t serial);

}  // namespace d88fs

#endif  // D88FS_FORMATTING_H_
