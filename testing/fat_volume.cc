/*
 * Makes 32-byte FAT directory entries and a small FAT12 volume, given out as an image of 80 tracks
 * with five 1024-byte sectors each. Adding a file takes the next free cluster numbers, writes the
 * content there, links the chain and enters the file in the directory. The FAT and directory are
 * kept apart from the disk bytes until image() lays them over a copy, so files can be added
 * between calls to it.
 */
#include "testing/fat_volume.h"

#include <algorithm>
#include <stdexcept>

namespace d88test {

namespace {

constexpr size_t kSector = 1024;
constexpr int kTracks = 80;
constexpr int kRecords = 5;

// Cluster 2 is byte 0 of the whole disk, so the FAT and directory have cluster numbers too:
// image() puts them at 8 and at 9 to 11. File data placed in those clusters is overwritten there.
size_t clusterOffset(int cluster) {
  return static_cast<size_t>(cluster - 2) * kSector;
}

}  // namespace

// `sequence` counts from 1, and each entry carries 13 UTF-16 units in the gaps between the other
// fields. One zero unit follows the name and 0xFFFF fills the rest: "ab" gives a, b, 0 and ten
// fillers. A name that ends exactly at the entry's last unit gets no zero.
Bytes longNameEntry(const std::string& name, int sequence, bool last, uint8_t checksum) {
  static const int kOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  Bytes entry(32, 0);
  entry[0] = static_cast<uint8_t>(sequence | (last ? 0x40 : 0));
  entry[11] = 0x0F;
  entry[13] = checksum;
  for (int i = 0; i < 13; ++i) {
    const size_t at = static_cast<size_t>((sequence - 1) * 13 + i);
    const uint16_t unit = at < name.size()    ? static_cast<uint8_t>(name[at])
                          : at == name.size() ? 0
                                              : 0xFFFF;
    putLe16(entry, static_cast<size_t>(kOffsets[i]), unit);
  }
  return entry;
}

uint8_t longNameChecksum(const Bytes& entry) {
  uint8_t sum = 0;
  for (int i = 0; i < 11; ++i) {
    // Rotates the sum right by one bit, then adds the next name byte modulo 256; a sum of 1 turns
    // into 0x80 before the addition.
    sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + entry.at(static_cast<size_t>(i)));
  }
  return sum;
}

Bytes directoryEntry(const std::string& name, const std::string& extension,
                     uint8_t attributes, uint16_t startCluster, int32_t size,
                     uint16_t date, uint16_t time) {
  Bytes entry(32, 0);
  // Name and extension are padded with spaces, and cut at 8 and 3 bytes; letter case is kept as
  // given.
  std::fill(entry.begin(), entry.begin() + 11, ' ');
  std::copy_n(name.begin(), std::min<size_t>(name.size(), 8), entry.begin());
  std::copy_n(extension.begin(), std::min<size_t>(extension.size(), 3),
              entry.begin() + 8);
  entry[11] = attributes;
  putLe16(entry, 22, time);
  putLe16(entry, 24, date);
  putLe16(entry, 26, startCluster);
  putLe32(entry, 28, static_cast<uint32_t>(size));
  return entry;
}

// Seven bits of years from 1980, four of month, five of day: 1991-02-03 gives 11 << 9 | 2 << 5 | 3
// = 0x1643.
uint16_t fatDate(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}

// Seconds are stored in steps of two, so an odd second is rounded down: 04:05:06 gives 0x20A3.
uint16_t fatTime(int hour, int minute, int second) {
  return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

FatVolume::FatVolume()
    : directory_(96 * 32, 0), disk_(kTracks * kRecords * kSector, 0) {}

void FatVolume::setEntry(int index, const Bytes& entry) {
  // Keeps the next free index above the highest one set by hand, so a later addFile does not
  // overwrite that entry. The directory has room for indexes 0 to 95.
  nextEntry_ = std::max(nextEntry_, index + 1);
  std::copy(entry.begin(), entry.end(),
            directory_.begin() + static_cast<long>(index) * 32);
}

void FatVolume::writeDisk(int cluster, const Bytes& data) {
  const size_t at = clusterOffset(cluster);
  // Checked before copying, so a write that does not fit changes nothing. Data longer than a
  // cluster runs on into the following ones.
  if (at + data.size() > disk_.size()) throw std::out_of_range("writeDisk");
  std::copy(data.begin(), data.end(), disk_.begin() + static_cast<long>(at));
}

void FatVolume::storeFile(const std::vector<int>& clusters,
                          const Bytes& content) {
  for (size_t i = 0; i < clusters.size(); ++i) {
    // Clamping lets the chain be longer than the content: 1500 bytes over three clusters store
    // 1024, 476 and 0 bytes, and all three are linked. Content beyond the last cluster is left
    // out.
    const size_t begin = std::min(content.size(), i * kSector);
    const size_t end = std::min(content.size(), begin + kSector);
    writeDisk(clusters[i], Bytes(content.begin() + static_cast<long>(begin),
                                 content.begin() + static_cast<long>(end)));
    setFat(clusters[i], i + 1 < clusters.size()
                            ? static_cast<uint16_t>(clusters[i + 1])
                            : uint16_t{0xFFF});
  }
}

void FatVolume::addFile(const std::string& name, const std::string& extension,
                        const Bytes& content, uint16_t date, uint16_t time) {
  std::vector<int> clusters;
  // Rounds up to whole clusters: 1025 bytes take two. Empty content takes none, and its entry then
  // starts at cluster 0.
  for (size_t i = 0; i * kSector < content.size(); ++i) {
    clusters.push_back(nextCluster_++);
  }
  storeFile(clusters, content);
  const uint16_t start =
      clusters.empty() ? uint16_t{0} : static_cast<uint16_t>(clusters[0]);
  // The increment is done before setEntry runs, so the maximum taken there leaves nextEntry_ as it
  // is.
  setEntry(nextEntry_++,
           directoryEntry(name, extension, 0x20, start,
                          static_cast<int32_t>(content.size()), date, time));
}

Bytes FatVolume::fatSector() const {
  Bytes sector(kSector, 0);
  // Packs two 12-bit entries into three bytes: 0x123 and 0x456 become 23 61 45. The 341 pairs fill
  // 1023 bytes, and the last byte stays 0.
  for (size_t g = 0; g < 341; ++g) {
    const uint16_t a = fat_[2 * g];
    const uint16_t b = fat_[2 * g + 1];
    sector[3 * g] = static_cast<uint8_t>(a);
    sector[3 * g + 1] = static_cast<uint8_t>((a >> 8 & 0x0F) | (b & 0x0F) << 4);
    sector[3 * g + 2] = static_cast<uint8_t>(b >> 4);
  }
  return sector;
}

Image FatVolume::image(const std::string& name) const {
  Bytes disk = disk_;
  const Bytes fat = fatSector();
  std::copy(fat.begin(), fat.end(), disk.begin() + static_cast<long>(clusterOffset(8)));
  std::copy(directory_.begin(), directory_.end(),
            disk.begin() + static_cast<long>(clusterOffset(9)));
  Image result;
  result.name = name;
  for (int t = 0; t < kTracks; ++t) {
    std::vector<SectorRecord>& records = result.tracks[t];
    for (int r = 1; r <= kRecords; ++r) {
      SectorRecord record;
      record.c = static_cast<uint8_t>(t / 2);
      record.h = static_cast<uint8_t>(t % 2);
      record.r = static_cast<uint8_t>(r);
      record.n = 3;
      // Sectors run on from track to track: track 3, record 2 is sector 16, on cylinder 1, head 1.
      const auto begin =
          disk.begin() + static_cast<long>((t * kRecords + r - 1) * kSector);
      record.data.assign(begin, begin + static_cast<long>(kSector));
      records.push_back(record);
    }
  }
  return result;
}

}  // namespace d88test
