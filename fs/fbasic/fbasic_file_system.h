// F-BASIC, the disk BASIC of the Fujitsu FM-7, FM-77 and FM-77AV, on 2D
// disks (two_d.h).
//
// Slot 0 holds a boot program where the disk boots, and record 3 of it the
// ID record, which begins "S  ". Slot 2 (cylinder 1, head 0) holds the FAT
// in record 1 and the directory from record 4 on (32-byte entries, 8 a
// record; a first byte of 0xFF ends it, 0x00 is a deleted entry). How far
// the directory may reach is not known: records 4 to 16 are read. The FAT
// begins 00 (E5 on a disk never written) and FF FF FF FF; the byte of
// cluster c is at 5 + c, for clusters 0 to 151: 0xFF free, 0xC0 to 0xC7
// the last cluster of a file, its low 3 bits + 1 the records used in it,
// any other value the next cluster. A cluster is 8 records: cluster c is
// slot 4 + c / 2, records 1 to 8 when c is even and 9 to 16 when odd, so
// logical records 64 + 8c to 64 + 8c + 7.
#ifndef FS_FBASIC_FBASIC_FILE_SYSTEM_H_
#define FS_FBASIC_FBASIC_FILE_SYSTEM_H_

#include <cstdint>
#include <vector>

#include "d88fs/file_system.h"
#include "fs/two_d.h"

namespace d88fs {
namespace fbasic {

constexpr int32_t kClusters = 152;

// What an image shows of F-BASIC.
struct Survey {
  bool found = false;
  // The live directory entries checked.
  int32_t entries = 0;
};

// The volume: every record of the disk, read from zeros.
class FBasicVolume : public TwoDVolume {
 public:
  // Reads every record of the image selected in `source`.
  void load(d88::DiskSource& source) { TwoDVolume::load(source); }

  // Every live entry of the directory, up to the first 0xFF; a machine-code
  // file whose header and trailer are in place gains the fields
  // "loadAddress", "execAddress" and "dataLength".
  bool entries(const Entry* directory, std::vector<Entry>* entries) const override;
  // The records of a file's chain; an ASCII file up to its first 0x1A, a
  // machine-code file from its header through its trailer (machine_code.h),
  // the rest whole. A chain that leaves clusters 0 to 151, comes back or
  // reaches a free cluster is broken; so is a machine-code file whose
  // header or trailer is not in place, which is then written whole.
  void fileBytes(const Entry& entry, FileBytes* bytes) const override;
  std::vector<MissingSystemSector> missingSystemSectors() const override;

 private:
  // The records of the chain from `start`, and whether it is broken.
  void chain(uint32_t start, FileBytes* bytes) const;
};

// Bids on a 2D image whose slot 0 record 3 begins "S  ", whose slot 2
// holds records 1 to 16, with a FAT whose bytes 1 to 4 are 0xFF and whose
// cluster bytes are each 0xFF, 0xC0 to 0xC7 or below 152, and whose live
// directory entries hold no name byte below 0x20 or equal to 0x7F and start
// on the disk: 10, more for each entry checked (up to 8). That is above the
// fixed geometry's 1 and below every FAT bid on a disk with a boot sector.
class FBasicFileSystem : public FileSystem {
 public:
  static constexpr char kName[] = "fbasic";

  const char* name() const override { return kName; }
  Bid bid(d88::DiskSource& source) override;
  const Volume* load(d88::DiskSource& source) override;

 private:
  FBasicVolume volume_;
};

// What the image selected in `source` shows of F-BASIC.
Survey survey(d88::DiskSource& source);

}  // namespace fbasic
}  // namespace d88fs

#endif  // FS_FBASIC_FBASIC_FILE_SYSTEM_H_
