// An image held in memory record by record, as a file-system writer changes
// it: every track slot's records in track order, each with its header and
// data. A writer finds a record as a reader does, by its slot and ID, and
// changes its data in place; the records, their order and every header
// field stay as they were read.
#ifndef D88FS_HELD_IMAGE_H_
#define D88FS_HELD_IMAGE_H_

#include <array>
#include <cstdint>
#include <vector>

#include "d88/d88_format.h"
#include "d88/disk_source.h"

namespace d88fs {

struct HeldRecord {
  d88::RecordHeader header;  // dataSize == data.size()
  std::vector<uint8_t> data;
};

struct HeldImage {
  // The records of each slot, in track order; `present` says which slots
  // refer to a track at all (a track may hold no records).
  std::array<std::vector<HeldRecord>, d88::kTrackSlots> tracks;
  std::array<bool, d88::kTrackSlots> present{};

  // The data of the first record of slot `slot` numbered `record` with the
  // size code `sizeCode` and the slot's cylinder and head, when it holds
  // `size` bytes or more; null otherwise (and for a slot outside the table).
  uint8_t* sector(int32_t slot, int32_t record, int32_t sizeCode, int32_t size);
  const uint8_t* sector(int32_t slot, int32_t record, int32_t sizeCode, int32_t size) const;
};

// An image of `geometry`: every slot it covers a track of records 1 to
// `sectors` in order, with their slot's cylinder and head, each filled with
// `fill`. The geometry must fit the track table (cylinders x heads at most
// kTrackSlots, 1 or 2 heads, a size code 0 to 3).
HeldImage regularImage(const d88::PlainGeometry& geometry, uint8_t fill);

// What holdImage() made of an image.
enum class Holding {
  kHeld,
  kCutShort,     // a record's data is cut short by the end of the file
  kOverBudget,   // its records come to more than the bytes allowed
};

// Reads every record of the image selected in `source` into *image: its
// headers as stored and the data the file holds. The records, each counted
// as its 16-byte header and its data, may come to at most `mostBytes`: a
// crafted container's slots may share records, which a held image holds
// once a slot, so that 164 slots over one run of 65,535 empty records of a
// 1 MB file would hold 170 MB. Reading stops after the first slot that
// passes it. *image is unchanged unless kHeld is returned.
Holding holdImage(d88::DiskSource& source, int64_t mostBytes, HeldImage* image);

}  // namespace d88fs

#endif  // D88FS_HELD_IMAGE_H_
