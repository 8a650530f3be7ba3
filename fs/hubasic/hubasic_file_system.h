// Hu-BASIC, the disk BASIC of the Sharp X1, on 2D disks (two_d.h).
//
// A cluster is one track slot: cluster n is slot n, 16 records, 4096 bytes.
// The FAT is slot 0 record 15, one byte per cluster: 0x00 free, 0x80 to
// 0x8F the last cluster of a file (its low nibble + 1 is the records used in
// it), any other value the next cluster; clusters 0 and 1 (the boot record
// and FAT, the directory) hold 01 8F. The directory is slot 1, records 1 to
// 16: 128 entries (hubasic_entry.h). Slot 0 record 1 may hold the entry of a
// boot program, which the X1 loads by itself: mode 0x01, extension "Sys",
// its start a record counted from 0 in slot order.
#ifndef FS_HUBASIC_HUBASIC_FILE_SYSTEM_H_
#define FS_HUBASIC_HUBASIC_FILE_SYSTEM_H_

#include <vector>

#include "d88fs/file_system.h"
#include "fs/two_d.h"

namespace d88fs {
namespace hubasic {

// What an image shows of Hu-BASIC.
struct Survey {
  // The FAT and the directory pass every check (HuBasicFileSystem).
  bool fat = false;
  // A boot entry whose records are all on the disk.
  bool boot = false;
  // The live directory entries checked, and whether the FAT's bytes for the
  // clusters that do not exist (80 to 127) are all 0x8F or all 0x00.
  int32_t entries = 0;
  bool guards = false;
};

// The volume: every record of the disk, read from zeros.
class HuBasicVolume : public TwoDVolume {
 public:
  // Reads the image selected in `source`; `survey` says what it holds.
  void load(d88::DiskSource& source, const Survey& survey);

  // The boot entry first, where there is one, then every live entry of the
  // directory, up to the first 0xFF. Subdirectories are not entered: their
  // entries are none.
  bool entries(const Entry* directory, std::vector<Entry>* entries) const override;
  // A file's chain, up to its size; an ASCII file of size 0 up to its first
  // 0x1A. A chain that leaves clusters 2 to 79, comes back to a cluster it
  // has passed, or ends while the size needs more is broken. A boot program
  // is `size` bytes from its start record.
  void fileBytes(const Entry& entry, FileBytes* bytes) const override;
  // The FAT record and the directory records the image does not deliver.
  std::vector<MissingSystemSector> missingSystemSectors() const override;

 private:
  Survey survey_;
};

// Bids on a 2D image whose slot 0 record 15 begins 01 8F, whose FAT bytes
// for clusters 2 to 79 are each 0x00, 0x80 to 0x8F or a cluster 2 to 79,
// whose live directory entries (before the first 0xFF, not 0x00) hold no
// name or extension byte below 0x20 or equal to 0x7F and start chains that
// stay on clusters 2 to 79: 40, and more for each live entry checked (up to
// 20) and for guard bytes as the X1 or a PC program writes them. Without
// such a FAT, an image with a boot entry bids 10 ("boot program only") and
// lists the boot entry alone; any other image bids 0.
class HuBasicFileSystem : public FileSystem {
 public:
  static constexpr char kName[] = "hubasic";

  const char* name() const override { return kName; }
  Bid bid(d88::DiskSource& source) override;
  const Volume* load(d88::DiskSource& source) override;

 private:
  HuBasicVolume volume_;
};

// What the image selected in `source` shows of Hu-BASIC; nothing unless it
// is a 2D image.
Survey survey(d88::DiskSource& source);

}  // namespace hubasic
}  // namespace d88fs

#endif  // FS_HUBASIC_HUBASIC_FILE_SYSTEM_H_
