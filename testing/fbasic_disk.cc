/*
 * Keeps the whole disk as one flat byte array in logical record order, which the setters edit in
 * place and image() hands to twoDImage. addFile takes the next clusters, has storeFile copy the
 * content and link the clusters in the FAT, then writes the directory entry through setEntry. The
 * constructor lays down the empty disk first, so later calls only overwrite what differs.
 */
#include "testing/fbasic_disk.h"

#include <algorithm>

namespace d88test {

namespace {

constexpr size_t kRecord = 256;
constexpr size_t kCluster = 8 * kRecord;
constexpr size_t kSystem = 2 * 16 * kRecord;
constexpr size_t kFat = kSystem;
constexpr size_t kDirectory = kSystem + 3 * kRecord;
// Cluster n starts at 16384 + 2048 * n; the FAT and the directory lie below cluster 0.
constexpr size_t kData = 4 * 16 * kRecord;

}  // namespace

Bytes fbasicEntry(const std::string& name, uint8_t type, bool ascii, uint8_t cluster,
                  uint8_t unused) {
  Bytes entry(32, unused);
  // Bytes 8 to 10, 13 and 15 stay 00 whatever `unused` is.
  for (size_t i = 0; i < 16; ++i) entry[i] = 0x00;
  for (size_t i = 0; i < 8; ++i) {
    entry[i] = i < name.size() ? static_cast<uint8_t>(name[i]) : ' ';
  }
  entry[11] = type;
  entry[12] = ascii ? 0xFF : 0x00;
  entry[14] = cluster;
  return entry;
}

Bytes fbasicMachineCode(uint16_t loadAddress, const Bytes& data, uint16_t execAddress) {
  // The length field holds 16 bits, high byte first: 300 data bytes give 01 2C.
  Bytes file = {0x00, static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size()),
                static_cast<uint8_t>(loadAddress >> 8), static_cast<uint8_t>(loadAddress)};
  file.insert(file.end(), data.begin(), data.end());
  const Bytes trailer = {0xFF, 0x00, 0x00, static_cast<uint8_t>(execAddress >> 8),
                         static_cast<uint8_t>(execAddress)};
  file.insert(file.end(), trailer.begin(), trailer.end());
  return file;
}

FBasicDisk::FBasicDisk() : disk_(80 * 16 * kRecord, 0) {
  std::fill_n(disk_.begin(), 16 * kRecord, 0xFF);
  const Bytes id = {'S', ' ', ' ', 0x01, 0x01};
  // Must follow the fill of slot 0; the rest of record 2 stays 0xFF.
  std::copy(id.begin(), id.end(), disk_.begin() + 2 * kRecord);
  std::fill_n(disk_.begin() + kFat, kRecord, 0xFF);
  disk_[kFat] = 0x00;
  std::fill_n(disk_.begin() + kDirectory, 13 * kRecord, 0xFF);
}

// Cluster entries begin at byte 5 of the FAT record, so cluster 0 is byte 5.
void FBasicDisk::setFat(int cluster, uint8_t value) { setFatByte(5 + cluster, value); }

void FBasicDisk::setFatByte(int at, uint8_t value) {
  disk_.at(kFat + static_cast<size_t>(at)) = value;
}

void FBasicDisk::setEntry(int index, const Bytes& entry) {
  std::copy(entry.begin(), entry.end(), disk_.begin() + kDirectory + 32 * static_cast<size_t>(index));
  nextEntry_ = std::max(nextEntry_, index + 1);
}

void FBasicDisk::writeRecords(int record, const Bytes& data) {
  std::copy(data.begin(), data.end(), disk_.begin() + kRecord * static_cast<size_t>(record));
}

void FBasicDisk::storeFile(const std::vector<int>& clusters, const Bytes& content) {
  for (size_t k = 0; k < clusters.size(); ++k) {
    // Clamped so that the subtraction below cannot wrap when there are more clusters than content.
    const size_t from = std::min(k * kCluster, content.size());
    const size_t size = std::min(kCluster, content.size() - from);
    std::copy_n(content.begin() + static_cast<long>(from), size,
                disk_.begin() + kData + kCluster * static_cast<size_t>(clusters[k]));
    const bool last = k + 1 == clusters.size();
    // At least one record, even for an empty cluster. A last cluster holding 600 bytes uses 3
    // records and is marked 0xC2.
    const size_t records = std::max<size_t>((size + kRecord - 1) / kRecord, 1);
    setFat(clusters[k], last ? static_cast<uint8_t>(0xC0 + records - 1)
                             : static_cast<uint8_t>(clusters[k + 1]));
  }
}

void FBasicDisk::addFile(const std::string& name, uint8_t type, bool ascii,
                         const Bytes& content) {
  std::vector<int> clusters;
  const size_t count = std::max<size_t>((content.size() + kCluster - 1) / kCluster, 1);
  for (size_t k = 0; k < count; ++k) clusters.push_back(nextCluster_++);
  storeFile(clusters, content);
  setEntry(nextEntry_, fbasicEntry(name, type, ascii, static_cast<uint8_t>(clusters[0])));
}

Image FBasicDisk::image(const std::string& name) const { return twoDImage(disk_, name); }

}  // namespace d88test
