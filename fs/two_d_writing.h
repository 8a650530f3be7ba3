// What the writers of the 2D disk BASICs (Hu-BASIC, N88-BASIC) share: the
// disk's records in logical order, names of a stem and an extension of
// fixed sizes, and the allocation of clusters of whole records from a FAT
// of one byte per cluster.
#ifndef FS_TWO_D_WRITING_H_
#define FS_TWO_D_WRITING_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "d88fs/held_image.h"

namespace d88fs {

// Every logical record of a 2D disk in `image` (kTwoDGeometry's order),
// 256 bytes each, into *records; false when one is missing or short.
bool twoDRecords(HeldImage& image, std::vector<uint8_t*>* records);

// The name `host` as a disk of stems of `stemSize` and extensions of
// `extensionSize` bytes stores it, in *name ("STEM.EXT", no dot without an
// extension): the stem before its last dot, the extension after it, each
// of bytes 0x21 to 0x7E but the dot and 0x80 to 0xFE, ASCII letters upper-
// cased where `upperCase`. False when it does not fit; with `shorten`,
// the bytes that may stand, cut to the sizes (false only when no stem byte
// is left).
bool fitTwoDName(const std::string& host, int stemSize, int extensionSize, bool upperCase,
                 bool shorten, std::string* name);

// Stores `name` (as fitTwoDName() gives it) space-padded: the stem at
// `stem` (`stemSize` bytes), the extension at `extension`.
void storeTwoDName(const std::string& name, uint8_t* stem, int stemSize, uint8_t* extension,
                   int extensionSize);

// The clusters of a new file of `records` records (at least one), the
// first free ones upward among `first` to `last` by `isFree`, after
// `released` (clusters a replaced file gives back) are counted free too;
// false, choosing none, when there are not enough.
bool chooseClusters(int32_t records, int32_t recordsPerCluster, int32_t first, int32_t last,
                    const std::function<bool(int32_t)>& isFree,
                    const std::vector<int32_t>& released, std::vector<int32_t>* chosen,
                    int64_t* freeClusters);

}  // namespace d88fs

#endif  // FS_TWO_D_WRITING_H_
