// A small volume that its boot sector describes, for tests and fuzz seeds.
#ifndef TESTING_BOOT_IMAGE_H_
#define TESTING_BOOT_IMAGE_H_

#include "testing/d88_builder.h"

namespace d88test {

// The D88 image of a 2D 320 KB volume (512-byte sectors, 2 per cluster, 1
// reserved, 2 FATs of 1 sector, 112 root entries, 8 sectors per track, 2
// heads), cut to its first three cylinders. Its root directory holds
// "Long name.txt" (8.3 LONGNA~1.TXT, 10 bytes "long text\n") under intact
// long-name entries, SUB holding B.TXT ("bbb"), and FAR, whose 3000 bytes
// run from cluster 5 into cluster 100, which lies in a missing cylinder,
// and end there.
Bytes smallBootVolume();

}  // namespace d88test

#endif  // TESTING_BOOT_IMAGE_H_
