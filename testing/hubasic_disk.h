// Builds the images of Hu-BASIC 2D disks (the X1's disk BASIC: 40
// cylinders, 2 heads, 16 records of 256 bytes), for tests and fuzz seeds.
#ifndef TESTING_HUBASIC_DISK_H_
#define TESTING_HUBASIC_DISK_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/d88_builder.h"

namespace d88test {

// The 32 bytes of a directory entry. `name` and `extension` are raw bytes,
// space-padded to 13 and 3; `date` the five BCD bytes.
Bytes huBasicEntry(uint8_t mode, const std::string& name, const std::string& extension,
                   uint16_t size, uint16_t start, uint16_t loadAddress = 0,
                   uint16_t execAddress = 0, const std::array<uint8_t, 5>& date = {},
                   uint8_t password = 0x20);

class HuBasicDisk {
 public:
  // An empty disk: the FAT begins 01 8F and holds 8F for the clusters
  // that do not exist (80 to 127), the directory is all 0xFF.
  HuBasicDisk();

  void setFat(int cluster, uint8_t value) {
    disk_.at(14 * 256 + static_cast<size_t>(cluster)) = value;
  }
  // Puts `entry` (32 bytes) at index `index` of the directory; addFile goes
  // on after it.
  void setEntry(int index, const Bytes& entry);
  // Writes `data` from logical record `record` (from 0, in slot order) on.
  void writeRecords(int record, const Bytes& data);
  // Stores `content` in `clusters`, chained in that order, the last marked
  // with the records it uses.
  void storeFile(const std::vector<int>& clusters, const Bytes& content);
  // Stores `content` in the next free clusters (from cluster 2 on) and puts
  // an entry of `mode` for it at the next free index; `size` is the size
  // field (by default the content's length).
  void addFile(uint8_t mode, const std::string& name, const std::string& extension,
               const Bytes& content, const std::array<uint8_t, 5>& date = {},
               int size = -1);

  // Every record of the 80 tracks, with the IDs of the geometry.
  Image image(const std::string& name = "") const;

 private:
  Bytes disk_;
  int nextCluster_ = 2;
  int nextEntry_ = 0;
};

}  // namespace d88test

#endif  // TESTING_HUBASIC_DISK_H_
