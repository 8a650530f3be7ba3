// Systems an image may show that no file system here reads: named, so that
// a run and --info can say what a disk is.
#ifndef D88FS_RECOGNITION_H_
#define D88FS_RECOGNITION_H_

#include <string>

#include "d88/disk_source.h"

namespace d88fs {

// The system the image selected in `source` shows, tested in this order on
// 256-byte records (size code 1): "Hu-BASIC" when slot 0 record 15 begins
// 01 8F; "N88-BASIC" when slot 37 holds records 14 to 16 and bytes 74 and
// 75 of record 14 are 0xFE; "F-BASIC" when slot 0 record 3 begins 53 20 20;
// "MZ" when slot 1 record 1, its bytes inverted, begins with mode 01 and a
// name that ends in 0x0D within 17 bytes; "CP/M" (the X1's) when slot 4
// record 1 holds an entry whose first byte is 00 to 0F and whose bytes 1 to
// 11, top bits masked, are 20 to 7E, every other entry beginning 0xE5;
// "boot program" when slot 0 record 1 holds an X1 boot entry (mode 01,
// extension "Sys", a size). Empty when it shows none of them.
std::string recognisedSystem(d88::DiskSource& source);

}  // namespace d88fs

#endif  // D88FS_RECOGNITION_H_
