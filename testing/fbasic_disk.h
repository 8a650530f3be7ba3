// Builds the images of F-BASIC 2D disks (the FM-7's disk BASIC: 40
// cylinders, 2 heads, 16 records of 256 bytes; the ID record in slot 0, the
// FAT and directory in slot 2, clusters of 8 records from slot 4 on), for
// tests and fuzz seeds.
#ifndef TESTING_FBASIC_DISK_H_
#define TESTING_FBASIC_DISK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "testing/d88_builder.h"

namespace d88test {

// The 32 bytes of a directory entry; `name` space-padded to 8, bytes 16 to
// 31 `unused`.
Bytes fbasicEntry(const std::string& name, uint8_t type, bool ascii, uint8_t cluster,
                  uint8_t unused = 0x00);

// A machine-code file as F-BASIC stores it: 00, the length and the load
// address (big-endian), `data`, FF 00 00 and the execution address.
Bytes fbasicMachineCode(uint16_t loadAddress, const Bytes& data, uint16_t execAddress);

class FBasicDisk {
 public:
  // An empty data disk: slot 0 all 0xFF but the ID record "S  " 01 01, the
  // FAT 00 and every other byte 0xFF (every cluster free), the directory
  // all 0xFF, the clusters zeros.
  FBasicDisk();

  // Sets the FAT byte of cluster `cluster`, or the FAT record's byte `at`.
  void setFat(int cluster, uint8_t value);
  void setFatByte(int at, uint8_t value);
  void setEntry(int index, const Bytes& entry);
  // Writes `data` from logical record `record` (from 0, in slot order) on.
  void writeRecords(int record, const Bytes& data);
  // Stores `content` in `clusters`, chained in that order, the last marked
  // with the records it uses.
  void storeFile(const std::vector<int>& clusters, const Bytes& content);
  // Stores `content` in the next free clusters (from 0 on) and puts an entry
  // for it at the next free index.
  void addFile(const std::string& name, uint8_t type, bool ascii, const Bytes& content);

  // Every record of the 80 tracks, with the IDs of the geometry.
  Image image(const std::string& name = "") const;

 private:
  Bytes disk_;
  int nextCluster_ = 0;
  int nextEntry_ = 0;
};

}  // namespace d88test

#endif  // TESTING_FBASIC_DISK_H_
