/*
 * Runs a FatWriter on freshly formatted disk images and checks mostly the raw bytes it leaves
 * there, rather than what it reports about them. The helpers work out FAT and directory positions
 * themselves, with the 640 KB layout built in, so a mistake the writer makes alike in reading and
 * writing still shows. Tests prepare or damage a disk by changing the image directly. Where a
 * refusal must leave the disk alone, snapshots of the whole image from before and after are
 * compared.
 */
#include "fs/fat/fat_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "d88fs/formatting.h"
#include "fs/fat/fat_format.h"

namespace d88fs {
namespace fat {
namespace {

// A 640 KB disk (1,024-byte clusters of two sectors): FATs at logical
// sectors 1-2 and 3-4, the root at 5-11, cluster 2 at sector 12.
constexpr int32_t kClusterBytes = 1024;

// Eight 512-byte records per track and two heads: sector 22 is cylinder 1, head 0, so track index
// 2, record 7. Valid for the 640 KB format only.
uint8_t* logical(HeldImage& image, int32_t sector) {
  return image.sector(2 * (sector / 16) + (sector / 8) % 2, sector % 8 + 1, 2, 512);
}

// Two entries share three bytes: cluster 5 starts at byte 7 and takes the upper 12 bits of bytes 7
// and 8. Only the first sector of the copy is reached, so `cluster` must not exceed 340, whose
// pair ends at byte 511.
uint16_t fatValue(HeldImage& image, int32_t copy, int32_t cluster) {
  const uint8_t* const fat = logical(image, 1 + 2 * copy);
  const int32_t at = cluster * 3 / 2;
  const uint16_t pair = static_cast<uint16_t>(fat[at] | fat[at + 1] << 8);
  return cluster % 2 == 0 ? (pair & 0xFFF) : (pair >> 4);
}

// Writes both copies, as the volume expects them to agree. `value` must fit in 12 bits, or for an
// even cluster its excess would spill into the next entry.
void setFatValue(HeldImage& image, int32_t cluster, uint16_t value) {
  for (int32_t copy = 0; copy < 2; ++copy) {
    uint8_t* const fat = logical(image, 1 + 2 * copy);
    const int32_t at = cluster * 3 / 2;
    if (cluster % 2 == 0) {
      fat[at] = static_cast<uint8_t>(value);
      // The high nibble kept here is the low nibble of cluster + 1.
      fat[at + 1] = static_cast<uint8_t>((fat[at + 1] & 0xF0) | value >> 8);
    } else {
      // The low nibble kept here is the top of cluster - 1, so setting 3 after 2 leaves 2's link
      // intact.
      fat[at] = static_cast<uint8_t>((fat[at] & 0x0F) | value << 4);
      fat[at + 1] = static_cast<uint8_t>(value >> 4);
    }
  }
}

// Every data byte of the image, to see that a refused write changes none.
std::vector<uint8_t> everyByte(const HeldImage& image) {
  std::vector<uint8_t> bytes;
  for (const auto& track : image.tracks) {
    for (const HeldRecord& record : track) bytes.insert(bytes.end(), record.data.begin(), record.data.end());
  }
  return bytes;
}

NewFile file(const std::string& name, size_t size, uint8_t fill) {
  NewFile f;
  f.name = name;
  f.bytes.assign(size, fill);
  // The odd second shows the rounding of the stored time, which counts in steps of two seconds.
  f.time = {1995, 7, 14, 13, 45, 31};
  return f;
}

TEST(FatWriter, AllocatesFromTheFirstFreeClusterUpwardInEveryFatCopy) {
  FormattedDisk disk = formatFat(kTwoDD640K, 1);
  // Clusters 2, 3 and 5 are taken, 4 and 6 on free.
  setFatValue(disk.image, 2, 3);
  setFatValue(disk.image, 3, 0xFFF);
  setFatValue(disk.image, 5, 0xFFF);
  std::unique_ptr<FatWriter> writer = FatWriter::open(disk.image);
  ASSERT_NE(writer, nullptr);
  // 2,049 bytes need three clusters, so the chain has to step over the taken 5: 4, 6, 7.
  const WriteOutcome outcome = writer->write(file("A.BIN", 2 * kClusterBytes + 1, 0x41), false);
  EXPECT_EQ(outcome.result, WriteOutcome::Result::kWritten);
  for (int32_t copy = 0; copy < 2; ++copy) {
    EXPECT_EQ(fatValue(disk.image, copy, 4), 6);
    EXPECT_EQ(fatValue(disk.image, copy, 6), 7);
    EXPECT_EQ(fatValue(disk.image, copy, 7), 0xFFF);
    EXPECT_EQ(fatValue(disk.image, copy, 8), 0);
  }
  const uint8_t* const entry = logical(disk.image, 5);
  EXPECT_EQ(std::string(entry, entry + 11), "A       BIN");
  EXPECT_EQ(entry[11], 0x20);
  // 31 seconds are stored as 15; in the date below, 1995 is stored as 15 years after 1980.
  EXPECT_EQ(entry[22] | entry[23] << 8, 13 << 11 | 45 << 5 | 15);
  EXPECT_EQ(entry[24] | entry[25] << 8, 15 << 9 | 7 << 5 | 14);
  EXPECT_EQ(entry[26] | entry[27] << 8, 4);
  EXPECT_EQ(entry[28] | entry[29] << 8 | entry[30] << 16, 2 * kClusterBytes + 1);
  // Cluster 7 holds the last byte, the rest of it zeros.
  const uint8_t* const last = logical(disk.image, 12 + 5 * 2);
  EXPECT_EQ(last[0], 0x41);
  EXPECT_EQ(last[1], 0x00);
}

TEST(FatWriter, ReplacesFreeingTheOldChainOrKeepsIt) {
  FormattedDisk disk = formatFat(kTwoDD640K, 1);
  std::unique_ptr<FatWriter> writer = FatWriter::open(disk.image);
  ASSERT_NE(writer, nullptr);
  // OLD takes clusters 2 to 4 and NEXT cluster 5, which the checks after the replacement rely on.
  ASSERT_EQ(writer->write(file("OLD.TXT", 3 * kClusterBytes, 1), false).result,
            WriteOutcome::Result::kWritten);
  ASSERT_EQ(writer->write(file("NEXT.TXT", 10, 2), false).result, WriteOutcome::Result::kWritten);
  const std::vector<uint8_t> before = everyByte(disk.image);
  EXPECT_EQ(writer->write(file("OLD.TXT", 5, 3), true).result, WriteOutcome::Result::kKept);
  EXPECT_EQ(everyByte(disk.image), before);

  EXPECT_EQ(writer->write(file("OLD.TXT", 5, 3), false).result, WriteOutcome::Result::kReplaced);
  // The same entry, now at cluster 2 alone; 3 and 4 free again, NEXT at 5.
  const uint8_t* const entry = logical(disk.image, 5);
  EXPECT_EQ(std::string(entry, entry + 11), "OLD     TXT");
  EXPECT_EQ(entry[26], 2);
  EXPECT_EQ(entry[28], 5);
  EXPECT_EQ(fatValue(disk.image, 0, 2), 0xFFF);
  EXPECT_EQ(fatValue(disk.image, 1, 3), 0);
  EXPECT_EQ(fatValue(disk.image, 1, 4), 0);
  EXPECT_EQ(fatValue(disk.image, 1, 5), 0xFFF);
  EXPECT_EQ(entry[32 + 26], 5);
  // An empty file takes no cluster.
  EXPECT_EQ(writer->write(file("EMPTY", 0, 0), false).result, WriteOutcome::Result::kWritten);
  // The third root entry: start cluster 0 stands for no chain, and cluster 3, the first free one,
  // stays free.
  EXPECT_EQ(entry[64 + 26], 0);
  EXPECT_EQ(fatValue(disk.image, 0, 3), 0);
}

TEST(FatWriter, RefusesWhatDoesNotFitChangingNothing) {
  FormattedDisk disk = formatFat(kTwoDD640K, 1);
  std::unique_ptr<FatWriter> writer = FatWriter::open(disk.image);
  ASSERT_NE(writer, nullptr);
  // 1,280 sectors less the 12 before cluster 2 leave 1,268, or 634 clusters of two.
  const int64_t clusters = 634;
  ASSERT_EQ(writer->write(file("BIG", (clusters - 1) * kClusterBytes, 1), false).result,
            WriteOutcome::Result::kWritten);
  const std::vector<uint8_t> before = everyByte(disk.image);
  WriteOutcome outcome = writer->write(file("MORE", kClusterBytes + 1, 2), false);
  EXPECT_EQ(outcome.result, WriteOutcome::Result::kNoRoom);
  EXPECT_EQ(outcome.neededBytes, 2 * kClusterBytes);
  EXPECT_EQ(outcome.freeBytes, kClusterBytes);
  EXPECT_EQ(everyByte(disk.image), before);
  // Replacing counts the old file's clusters as free.
  EXPECT_EQ(writer->write(file("BIG", clusters * kClusterBytes, 3), false).result,
            WriteOutcome::Result::kReplaced);

  FormattedDisk full = formatFat(kTwoDD640K, 1);
  writer = FatWriter::open(full.image);
  // The root's seven sectors hold 16 entries each, 112 in all. Empty files use up entries but no
  // clusters, so the refusal of LAST can only come from the full directory.
  for (int i = 0; i < 112; ++i) {
    ASSERT_EQ(writer->write(file("F" + std::to_string(i), 0, 0), false).result,
              WriteOutcome::Result::kWritten);
  }
  EXPECT_EQ(writer->write(file("LAST", 1, 0), false).result, WriteOutcome::Result::kNoEntry);
}

TEST(FatWriter, NamesWalkEachDirectoryOnceAndRemoveKeepsOneThatHoldsEntries) {
  FormattedDisk disk = formatFat(kTwoDD640K, 1);
  std::unique_ptr<FatWriter> writer = FatWriter::open(disk.image);
  ASSERT_NE(writer, nullptr);
  // Creates the missing parent too: A gets cluster 2 and B cluster 3, so F.BIN lands in 4.
  ASSERT_EQ(writer->makeDirectory("A/B", StoredTime{}).result, WriteOutcome::Result::kWritten);
  ASSERT_EQ(writer->write(file("A/B/F.BIN", 10, 1), false).result,
            WriteOutcome::Result::kWritten);
  ASSERT_EQ(writer->write(file("G.BIN", 10, 2), false).result, WriteOutcome::Result::kWritten);
  // A damaged disk: B's third entry names A (cluster 2) again, a loop:
  // listed, not walked again.
  uint8_t* const b = logical(disk.image, 12 + 2);  // cluster 3
  std::memcpy(b + 3 * 32, "LOOP       ", 11);
  b[3 * 32 + 11] = 0x10;
  b[3 * 32 + 26] = 2;
  EXPECT_EQ(writer->names(),
            (std::vector<std::string>{"A", "A/B", "A/B/F.BIN", "A/B/LOOP", "G.BIN"}));
  // Clears the false entry, since a live LOOP would keep B from ever being empty and removable
  // below.
  std::memset(b + 3 * 32, 0, 32);

  const std::vector<uint8_t> before = everyByte(disk.image);
  EXPECT_EQ(writer->remove("A/B"), Removal::kNotEmpty);
  EXPECT_EQ(writer->remove("A/C"), Removal::kMissing);
  EXPECT_EQ(writer->remove("X/F.BIN"), Removal::kMissing);
  EXPECT_EQ(everyByte(disk.image), before);
  EXPECT_EQ(writer->remove("A/B/F.BIN"), Removal::kRemoved);
  EXPECT_EQ(writer->remove("A/B"), Removal::kRemoved);
  EXPECT_EQ(logical(disk.image, 12)[2 * 32], 0xE5);  // B's entry in A
  for (int32_t copy = 0; copy < 2; ++copy) {
    // A still exists and keeps its one cluster, while those of B and F.BIN are free in both
    // copies.
    EXPECT_EQ(fatValue(disk.image, copy, 2), 0xFFF);
    EXPECT_EQ(fatValue(disk.image, copy, 3), 0);
    EXPECT_EQ(fatValue(disk.image, copy, 4), 0);
  }
  EXPECT_EQ(writer->names(), (std::vector<std::string>{"A", "G.BIN"}));
}

TEST(FatWriter, OpensOnlyAVolumeItsBootSectorDescribes) {
  FormattedDisk disk = formatFat(kPc98TwoHD, 1);
  EXPECT_NE(FatWriter::open(disk.image), nullptr);
  // Byte 12 is the high byte of the sector size; 1,024 has a low byte of zero, so clearing this
  // one makes the size 0.
  disk.image.sector(0, 1, 3, 1024)[12] = 0;  // no sector size
  EXPECT_EQ(FatWriter::open(disk.image), nullptr);
  FormattedDisk cut = formatFat(kPc98TwoHD, 1);
  cut.image.tracks[153].pop_back();  // the last sector missing
  EXPECT_EQ(FatWriter::open(cut.image), nullptr);
}

}  // namespace
}  // namespace fat
}  // namespace d88fs
