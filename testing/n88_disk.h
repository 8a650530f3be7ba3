// Builds the images of N88-BASIC 2D disks (the PC-8801's disk BASIC: 40
// cylinders, 2 heads, 16 records of 256 bytes, the system track in slot
// 37), for tests and fuzz seeds.
#ifndef TESTING_N88_DISK_H_
#define TESTING_N88_DISK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "testing/d88_builder.h"

namespace d88test {

// The 16 bytes of a directory entry; `name` and `extension` space-padded to
// 6 and 3.
Bytes n88Entry(const std::string& name, const std::string& extension, uint8_t attribute,
               uint8_t cluster);

class N88Disk {
 public:
  // An empty data disk: every FAT copy free but the system track's clusters
  // 74 and 75, the directory all 0xFF, the ID record zeros.
  N88Disk();

  // Sets a FAT byte in every copy, or in copy `copy` (0 to 2) alone.
  void setFat(int cluster, uint8_t value);
  void setFatCopy(int copy, int cluster, uint8_t value);
  void setEntry(int index, const Bytes& entry);
  // Writes `data` from logical record `record` (from 0, in slot order) on.
  void writeRecords(int record, const Bytes& data);
  // Stores `content` in `clusters`, chained in that order, the last marked
  // with the records it uses.
  void storeFile(const std::vector<int>& clusters, const Bytes& content);
  // Stores `content` in the next free clusters (from 10 on) and puts an entry
  // for it at the next free index.
  void addFile(const std::string& name, const std::string& extension, uint8_t attribute,
               const Bytes& content);

  // Every record of the 80 tracks, with the IDs of the geometry.
  Image image(const std::string& name = "") const;

 private:
  Bytes disk_;
  int nextCluster_ = 10;
  int nextEntry_ = 0;
};

}  // namespace d88test

#endif  // TESTING_N88_DISK_H_
