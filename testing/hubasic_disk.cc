/*
 * Keeps the whole disk as one flat byte array that the setters edit in place and image() hands to
 * twoDImage. Clusters count from the start of the disk, so cluster 0 holds the FAT and cluster 1
 * is the directory. addFile takes the next clusters, has storeFile copy the content and chain
 * them, then records the first one in a directory entry.
 */
#include "testing/hubasic_disk.h"

#include <algorithm>

namespace d88test {

namespace {

constexpr size_t kRecord = 256;
constexpr size_t kCluster = 16 * kRecord;
constexpr size_t kFat = 14 * kRecord;
constexpr size_t kDirectory = 16 * kRecord;

// Text longer than `size` is cut, so a long name cannot run into the next field.
void putPadded(Bytes& bytes, size_t at, const std::string& text, size_t size) {
  for (size_t i = 0; i < size; ++i) bytes[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

}  // namespace

Bytes huBasicEntry(uint8_t mode, const std::string& name, const std::string& extension,
                   uint16_t size, uint16_t start, uint16_t loadAddress, uint16_t execAddress,
                   const std::array<uint8_t, 5>& date, uint8_t password) {
  Bytes entry(32, 0);
  entry[0] = mode;
  putPadded(entry, 1, name, 13);
  putPadded(entry, 14, extension, 3);
  entry[17] = password;
  putLe16(entry, 18, size);
  putLe16(entry, 20, loadAddress);
  putLe16(entry, 22, execAddress);
  // The date fills bytes 24 to 28; byte 29 stays 0.
  std::copy(date.begin(), date.end(), entry.begin() + 24);
  putLe16(entry, 30, start);
  return entry;
}

HuBasicDisk::HuBasicDisk() : disk_(80 * kCluster, 0) {
  disk_[kFat] = 0x01;
  disk_[kFat + 1] = 0x8F;
  std::fill(disk_.begin() + kFat + 80, disk_.begin() + kFat + 128, 0x8F);
  std::fill(disk_.begin() + kDirectory, disk_.begin() + kDirectory + 16 * kRecord, 0xFF);
}

void HuBasicDisk::setEntry(int index, const Bytes& entry) {
  std::copy(entry.begin(), entry.end(), disk_.begin() + kDirectory + 32 * static_cast<size_t>(index));
  // Never moves back, so filling a lower index later does not make addFile overwrite entries.
  nextEntry_ = std::max(nextEntry_, index + 1);
}

void HuBasicDisk::writeRecords(int record, const Bytes& data) {
  std::copy(data.begin(), data.end(), disk_.begin() + kRecord * static_cast<size_t>(record));
}

void HuBasicDisk::storeFile(const std::vector<int>& clusters, const Bytes& content) {
  for (size_t k = 0; k < clusters.size(); ++k) {
    const size_t from = k * kCluster;
    // Tests the length before subtracting, as the unsigned difference would wrap for clusters past
    // the content's end.
    const size_t size = std::min(kCluster, content.size() > from ? content.size() - from : 0);
    std::copy_n(content.begin() + static_cast<long>(std::min(from, content.size())), size,
                disk_.begin() + kCluster * static_cast<size_t>(clusters[k]));
    const bool last = k + 1 == clusters.size();
    const size_t records = std::max<size_t>((size + kRecord - 1) / kRecord, 1);
    // 5000 bytes in clusters 2 and 3: cluster 2 gets 3, and cluster 3, with 904 bytes in 4
    // records, gets 0x83.
    setFat(clusters[k], last ? static_cast<uint8_t>(0x80 + records - 1)
                             : static_cast<uint8_t>(clusters[k + 1]));
  }
}

void HuBasicDisk::addFile(uint8_t mode, const std::string& name, const std::string& extension,
                          const Bytes& content, const std::array<uint8_t, 5>& date, int size) {
  std::vector<int> clusters;
  // Empty content still takes one cluster, so clusters[0] below exists.
  const size_t count = std::max<size_t>((content.size() + kCluster - 1) / kCluster, 1);
  for (size_t k = 0; k < count; ++k) clusters.push_back(nextCluster_++);
  storeFile(clusters, content);
  setEntry(nextEntry_, huBasicEntry(mode, name, extension,
                                    static_cast<uint16_t>(size < 0 ? content.size() : size),
                                    static_cast<uint16_t>(clusters[0]), 0, 0, date));
}

Image HuBasicDisk::image(const std::string& name) const { return twoDImage(disk_, name); }

}  // namespace d88test
