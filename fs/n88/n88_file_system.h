// N88-BASIC, the disk BASIC of the NEC PC-8801, on 2D disks (two_d.h).
//
// The system track is slot 37 (cylinder 18, head 1): records 1 to 12 the
// directory (192 entries of 16 bytes: name 0-5, extension 6-8, attribute 9,
// first cluster 10; a first byte of 0xFF is unused and ends the directory,
// 0x00 a deleted entry), record 13 the ID record (byte 0 the disk's
// attribute), records 14 to 16 three copies of the FAT. A cluster is 8
// records: cluster c is cylinder c / 4, head (c / 2) mod 2, records 1 to 8
// when c is even and 9 to 16 when odd, so logical records 8c to 8c + 7. The
// FAT holds one byte per cluster for clusters 0 to 159: 0xFF free, 0xFE
// reserved (the system track, 74 and 75; 0 to 7 on a system disk), 0xC1 to
// 0xC8 the last cluster of a file with that many records used, any value
// below 160 the next cluster. Its bytes from 0xA0 on hold other data.
#ifndef FS_N88_N88_FILE_SYSTEM_H_
#define FS_N88_N88_FILE_SYSTEM_H_

#include <cstdint>
#include <vector>

#include "d88fs/file_system.h"
#include "fs/two_d.h"

namespace d88fs {
namespace n88 {

constexpr int32_t kClusters = 160;

// What an image shows of N88-BASIC.
struct Survey {
  bool found = false;
  // The copy of the FAT (0 to 2, records 14 to 16) that passes the checks
  // first, and the copies that differ from it.
  int32_t copy = 0;
  std::vector<int32_t> differing;
  // The live directory entries checked.
  int32_t entries = 0;
};

// The volume: every record of the disk, read from zeros.
class N88Volume : public TwoDVolume {
 public:
  void load(d88::DiskSource& source, const Survey& survey);

  // Every live entry of the directory, up to the first 0xFF.
  bool entries(const Entry* directory, std::vector<Entry>* entries) const override;
  // The records of a file's chain; a tokenized BASIC program up to its
  // end-of-program link (basic_end.h), an ASCII file up to its first 0x1A,
  // a binary file whole. A chain that leaves clusters 0 to 159, comes back,
  // or reaches a free or reserved cluster is broken.
  void fileBytes(const Entry& entry, FileBytes* bytes) const override;
  std::vector<MissingSystemSector> missingSystemSectors() const override;
  std::vector<SectorPlace> differingSystemCopies() const override;
  // "diskAttribute": byte 0 of the ID record.
  std::vector<std::pair<std::string, int64_t>> diskFields() const override;

 private:
  // The records of the chain from `start`, and whether it is broken.
  void chain(uint32_t start, FileBytes* bytes) const;
  const uint8_t* fat() const;

  Survey survey_;
};

// Bids on a 2D image whose slot 37 holds records 1 to 16, the ID record
// among them, with a FAT copy whose bytes 0 to 159 are each 0xFF, 0xFE,
// 0xC1 to 0xC8 or below 160 and 0xFE for clusters 74 and 75, and whose live
// directory entries hold no name or extension byte below 0x20 or equal to
// 0x7F and start on the disk: 40, more for each entry checked (up to 20)
// and 5 when the three copies agree.
class N88FileSystem : public FileSystem {
 public:
  static constexpr char kName[] = "n88";

  const char* name() const override { return kName; }
  Bid bid(d88::DiskSource& source) override;
  const Volume* load(d88::DiskSource& source) override;

 private:
  N88Volume volume_;
};

// What the image selected in `source` shows of N88-BASIC.
Survey survey(d88::DiskSource& source);

}  // namespace n88
}  // namespace d88fs

#endif  // FS_N88_N88_FILE_SYSTEM_H_
