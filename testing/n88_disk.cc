/*
 * Keeps the whole disk as one flat byte array that the setters edit in place and image() hands to
 * twoDImage. Clusters count from the start of the disk, so slot 37, with the directory and three
 * FAT copies, takes up clusters 74 and 75. addFile steps over those two, has storeFile copy and
 * chain the content, then adds the directory entry.
 */
#include "testing/n88_disk.h"

#include <algorithm>

namespace d88test {

namespace {

constexpr size_t kRecord = 256;
constexpr size_t kCluster = 8 * kRecord;
constexpr size_t kSystem = 37 * 16 * kRecord;
// The copies are records 13, 14 and 15 of the slot; the directory has records 0 to 11.
constexpr size_t kFat = kSystem + 13 * kRecord;

void putPadded(Bytes& bytes, size_t at, const std::string& text, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    bytes[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
  }
}

}  // namespace

Bytes n88Entry(const std::string& name, const std::string& extension, uint8_t attribute,
               uint8_t cluster) {
  // Bytes 11 to 15 stay 0xFF.
  Bytes entry(16, 0xFF);
  putPadded(entry, 0, name, 6);
  putPadded(entry, 6, extension, 3);
  entry[9] = attribute;
  entry[10] = cluster;
  return entry;
}

N88Disk::N88Disk() : disk_(80 * 16 * kRecord, 0) {
  std::fill(disk_.begin() + kSystem, disk_.begin() + kSystem + 12 * kRecord, 0xFF);
  for (int copy = 0; copy < 3; ++copy) {
    // One byte for each of the 160 clusters; the other 96 bytes of the record stay 0.
    std::fill_n(disk_.begin() + static_cast<long>(kFat + kRecord * copy), 160, 0xFF);
  }
  // Marks the system slot's own clusters, after the fill that would erase the marks.
  setFat(74, 0xFE);
  setFat(75, 0xFE);
}

void N88Disk::setFat(int cluster, uint8_t value) {
  for (int copy = 0; copy < 3; ++copy) setFatCopy(copy, cluster, value);
}

// Changes a single copy, which lets a caller make the copies differ.
void N88Disk::setFatCopy(int copy, int cluster, uint8_t value) {
  disk_.at(kFat + kRecord * static_cast<size_t>(copy) + static_cast<size_t>(cluster)) = value;
}

void N88Disk::setEntry(int index, const Bytes& entry) {
  std::copy(entry.begin(), entry.end(), disk_.begin() + kSystem + 16 * static_cast<size_t>(index));
  nextEntry_ = std::max(nextEntry_, index + 1);
}

void N88Disk::writeRecords(int record, const Bytes& data) {
  std::copy(data.begin(), data.end(), disk_.begin() + kRecord * static_cast<size_t>(record));
}

void N88Disk::storeFile(const std::vector<int>& clusters, const Bytes& content) {
  for (size_t k = 0; k < clusters.size(); ++k) {
    const size_t from = std::min(k * kCluster, content.size());
    const size_t size = std::min(kCluster, content.size() - from);
    std::copy_n(content.begin() + static_cast<long>(from), size,
                disk_.begin() + kCluster * static_cast<size_t>(clusters[k]));
    const bool last = k + 1 == clusters.size();
    // Here the mark is the record count itself: 600 bytes in the last cluster give 0xC3, a full
    // cluster 0xC8.
    const size_t records = std::max<size_t>((size + kRecord - 1) / kRecord, 1);
    setFat(clusters[k], last ? static_cast<uint8_t>(0xC0 + records)
                             : static_cast<uint8_t>(clusters[k + 1]));
  }
}

void N88Disk::addFile(const std::string& name, const std::string& extension, uint8_t attribute,
                      const Bytes& content) {
  std::vector<int> clusters;
  const size_t count = std::max<size_t>((content.size() + kCluster - 1) / kCluster, 1);
  for (size_t k = 0; k < count; ++k) {
    // Equality is enough because the counter rises by one: three clusters from 73 on are 73, 76
    // and 77.
    if (nextCluster_ == 74) nextCluster_ = 76;
    clusters.push_back(nextCluster_++);
  }
  storeFile(clusters, content);
  setEntry(nextEntry_, n88Entry(name, extension, attribute, static_cast<uint8_t>(clusters[0])));
}

Image N88Disk::image(const std::string& name) const { return twoDImage(disk_, name); }

}  // namespace d88test
