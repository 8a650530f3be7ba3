// Builds disk images holding the tool's FAT12 volume, for tests, the sample
// container, fuzz seeds and benchmarks.
#ifndef TESTING_FAT_VOLUME_H_
#define TESTING_FAT_VOLUME_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/d88_builder.h"

namespace d88test {

// The 32 bytes of a directory entry. `name` and `extension` are raw bytes,
// space-padded to 8 and 3.
Bytes directoryEntry(const std::string& name, const std::string& extension,
                     uint8_t attributes, uint16_t startCluster, int32_t size,
                     uint16_t date = 0, uint16_t time = 0);
// The long-name entry (attribute 0x0F) holding part `sequence` (from 1; 13
// UTF-16 units each) of the ASCII `name`, marked as the last part when
// `last`, with `checksum`: units past the name's end are 0 once, then
// 0xFFFF.
Bytes longNameEntry(const std::string& name, int sequence, bool last, uint8_t checksum);
// The checksum long-name entries carry of the 11 name bytes of the 8.3
// entry `entry`.
uint8_t longNameChecksum(const Bytes& entry);
// FAT date and time fields.
uint16_t fatDate(int year, int month, int day);
uint16_t fatTime(int hour, int minute, int second);

class FatVolume {
 public:
  static constexpr int kFirstDataCluster = 12;

  FatVolume();

  void setFat(int cluster, uint16_t value) { fat_.at(cluster) = value; }
  // Puts `entry` (32 bytes) at index `index` of the root directory; addFile
  // goes on after it.
  void setEntry(int index, const Bytes& entry);
  // Writes `data` into the disk from cluster `cluster` onwards.
  void writeDisk(int cluster, const Bytes& data);
  // Stores `content` in `clusters`, chained in that order, the last one
  // ending the chain.
  void storeFile(const std::vector<int>& clusters, const Bytes& content);
  // Stores `content` in the next free clusters (from cluster 12 on) and puts
  // a plain file entry for it at the next free directory index.
  void addFile(const std::string& name, const std::string& extension,
               const Bytes& content, uint16_t date = 0, uint16_t time = 0);

  // The packed 1024-byte FAT sector.
  Bytes fatSector() const;
  // The image: tracks 0 to 79, records 1 to 5 of 1024 bytes with the ID of
  // the geometry, track 1's records 2 to 5 holding the FAT and the directory.
  Image image(const std::string& name = "") const;

 private:
  std::array<uint16_t, 682> fat_{};
  Bytes directory_;
  Bytes disk_;
  int nextCluster_ = kFirstDataCluster;
  int nextEntry_ = 0;
};

}  // namespace d88test

#endif  // TESTING_FAT_VOLUME_H_
