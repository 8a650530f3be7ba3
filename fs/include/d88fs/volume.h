// A volume loaded from one image, as the walk and the outputs see it,
// whatever file system it was read with: its entries, a file's bytes and
// their damage, the sectors they come from, and the disk's sector map.
#ifndef D88FS_VOLUME_H_
#define D88FS_VOLUME_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "d88fs/entry.h"

namespace d88fs {

// A run of bytes that belongs to something larger: a piece of a file's bytes
// as it lies in a volume's buffers.
struct BytePiece {
  const uint8_t* bytes;
  size_t size;
};

// A file's bytes, in order, as pieces of the volume's loaded bytes.
struct FileBytes {
  std::vector<BytePiece> pieces;
  // Whether the chain is broken (it leaves the volume, comes back to a
  // cluster it has passed, or ends before the size is reached); the pieces
  // then hold what was found before.
  bool broken = false;

  // Appends `size` bytes at `bytes`; bytes that follow the last piece in
  // memory (clusters that follow each other on the disk) lengthen it.
  void append(const uint8_t* bytes, size_t size) {
    if (!pieces.empty() && pieces.back().bytes + pieces.back().size == bytes) {
      pieces.back().size += size;
    } else {
      pieces.push_back({bytes, size});
    }
  }

  // The bytes of all pieces, one after the other.
  std::vector<uint8_t> joined() const {
    std::vector<uint8_t> bytes;
    for (const BytePiece& piece : pieces) {
      bytes.insert(bytes.end(), piece.bytes, piece.bytes + piece.size);
    }
    return bytes;
  }

  // The number of bytes in all pieces.
  int64_t size() const {
    int64_t total = 0;
    for (const BytePiece& piece : pieces) total += static_cast<int64_t>(piece.size);
    return total;
  }
};

// Where a sector of the volume lies in the image.
struct SectorPlace {
  int32_t track = 0;   // track slot
  int32_t record = 0;  // record number (R) of its ID
};

// A sector of the volume: where it lies, whether the load delivered it from
// this image, and whether the record it was read from carries a read-error
// status (d88::isReadError): bytes the imaging tool kept of a bad read.
struct VolumeSector {
  SectorPlace place;
  bool loaded = false;
  bool readError = false;
};

// What a record that a file system keeps for itself holds.
enum class SystemRecord {
  kAllocationTable,  // which clusters are free and how each file's chain runs
  kDirectory,        // the root directory's entries
  kOther,            // anything else the file system reads (an ID record)
};

// A sector of the file system's own records that the load did not deliver.
struct MissingSystemSector {
  SectorPlace place;
  SystemRecord kind = SystemRecord::kOther;
  // What the file system's machine calls the record, in ASCII ("FAT"); empty
  // where it has no name of its own, and the program names the kind.
  std::string label;
};

// The sector map of a volume: logical sector s (0 to sectorCount - 1) lies
// at cylinder s / (sectorsPerTrack x heads), head (s / sectorsPerTrack) mod
// heads, record s mod sectorsPerTrack + 1, in track slot 2 x cylinder +
// head, in records of `sectorSize` bytes. The last cylinder may hold fewer.
struct Geometry {
  int32_t cylinders = 0;
  int32_t heads = 0;
  int32_t sectorsPerTrack = 0;
  int32_t sectorSize = 0;
  int32_t sectorCount = 0;

  // The size code N of the records: sectorSize == 128 << N.
  int32_t sizeCode() const;
  // Where logical sector `sector` (0 to sectorCount - 1) lies.
  SectorPlace placeOf(int32_t sector) const;
  // "CxHxSxN": cylinders, heads, sectors per track and bytes per sector.
  std::string text() const;
};

class Volume {
 public:
  virtual ~Volume() = default;

  // The sector map the volume was read with.
  virtual Geometry geometry() const = 0;

  // Stores in *entries the entries in use of the root directory (a null
  // `directory`) or of the directory entry `directory`, in directory order;
  // deleted entries are left out. False when the directory ends early (its
  // chain is broken or loops); *entries then holds those found before.
  virtual bool entries(const Entry* directory, std::vector<Entry>* entries) const = 0;

  // Stores in *bytes the bytes of the file `entry` under this volume's rules
  // and whether they are damaged; never more than the entry's size. The
  // pieces point into the volume and stay valid while it does.
  virtual void fileBytes(const Entry& entry, FileBytes* bytes) const = 0;

  // Stores in *bytes the bytes of the directory entry `directory` as its
  // chain holds them, as pieces of the volume (broken where the chain ends
  // early); none where the file system keeps no directory's bytes of its own.
  virtual void directoryBytes(const Entry& directory, FileBytes* bytes) const {
    (void)directory;
    bytes->pieces.clear();
    bytes->broken = false;
  }

  // Appends to *sectors every sector that the bytes of `piece`, a piece of
  // fileBytes() or directoryBytes(), come from, in order.
  virtual void sectorsOf(const BytePiece& piece, std::vector<VolumeSector>* sectors) const = 0;

  // The sectors of the allocation table and the root directory (and of any
  // other record the file system reads) that the load did not deliver, in
  // disk order.
  virtual std::vector<MissingSystemSector> missingSystemSectors() const = 0;

  // The copies of the allocation table that differ from the one read (file
  // systems that keep several), in disk order; none by default.
  virtual std::vector<SectorPlace> differingSystemCopies() const { return {}; }

  // What the volume says of the disk as a whole, for -v and the JSON image
  // object: each a key and a number ("diskAttribute", 0). None by default.
  virtual std::vector<std::pair<std::string, int64_t>> diskFields() const { return {}; }

  // The media byte whose table of layouts gave the sector map, where the
  // file system reads one (a FAT volume whose boot record holds no
  // parameter block); none where the disk's own records give it.
  virtual std::optional<uint8_t> layoutMediaByte() const { return std::nullopt; }
};

}  // namespace d88fs

#endif  // D88FS_VOLUME_H_
