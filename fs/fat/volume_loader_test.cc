#include <gtest/gtest.h>

#include <memory>

#include "testing/d88_builder.h"
#include "testing/volume_loading.h"
#include "testing/fat_volume.h"
#include "testing/system_differences.h"
#include "testing/temp_dir.h"
#include "fs/fat/volume_loader.h"

namespace d88fs {
namespace fat {
namespace {

using d88test::Bytes;
using d88test::FatVolume;

TEST(UnpackFatTest, TwelveBitEntriesFromThreeByteGroups) {
  const struct {
    int group;
    uint8_t b0, b1, b2;
    uint16_t even, odd;
  } cases[] = {
      {0, 0x34, 0x12, 0xAB, 0x234, 0xAB1},
      {1, 0xFF, 0xFF, 0xFF, 0xFFF, 0xFFF},
      {2, 0x00, 0xF0, 0x00, 0x000, 0x00F},
      {340, 0x0D, 0xC0, 0x00, 0x00D, 0x00C},  // the last group
  };
  std::array<uint8_t, kFatSectorSize> sector{};
  for (const auto& c : cases) {
    sector[3 * c.group] = c.b0;
    sector[3 * c.group + 1] = c.b1;
    sector[3 * c.group + 2] = c.b2;
  }
  FatTable table;
  table.fill(0x7777);
  unpackFat(sector, table);
  for (const auto& c : cases) {
    EXPECT_EQ(table[2 * c.group], c.even) << "group " << c.group;
    EXPECT_EQ(table[2 * c.group + 1], c.odd) << "group " << c.group;
  }
  EXPECT_EQ(table[6], 0);  // every entry is recomputed
}

// Each case runs with the container read through copies and seen in place.
class LoadVolumeTest : public ::testing::TestWithParam<bool> {
 protected:
  // Opens a container of `images` and loads image `index` into volume_.
  void load(const d88test::Bytes& container, int32_t index) {
    d88test::writeFile(path_, container);
    disk_.reader.allowInPlace(GetParam());
    ASSERT_TRUE(disk_.reader.open(path_.c_str()));
    ASSERT_EQ(disk_.reader.containerInPlace(), GetParam() && !d88test::kWindows);
    ASSERT_TRUE(disk_.reader.selectImage(index));
    loadVolume(disk_.source, *volume_);
  }
  const uint8_t* cluster(int c) const { return volume_->sector(c - 2); }

  d88test::TempDir dir_;
  const std::string path_ = dir_.file("disk.d88");
  d88test::DiskFile disk_;
  const std::unique_ptr<VolumeBuffers> volume_ = std::make_unique<VolumeBuffers>();
};

TEST_P(LoadVolumeTest, LoadsFatDirectoryAndTracksOneToSeventyNine) {
  FatVolume fat;
  fat.storeFile({12, 40}, Bytes(1500, 0x5A));
  fat.setEntry(0, d88test::directoryEntry("A", "B", 0x20, 12, 1500));
  fat.writeDisk(2, Bytes(5 * 1024, 0x99));    // track 0: never read
  fat.writeDisk(401, Bytes(1024, 0x77));      // the last cluster
  load(d88test::buildImage(fat.image()), 0);

  EXPECT_EQ(volume_->fatTable[12], 40);
  EXPECT_EQ(volume_->fatTable[40], 0xFFF);
  EXPECT_EQ(volume_->rootDirectory[0], 'A');
  EXPECT_EQ(volume_->rootDirectory[8], 'B');
  EXPECT_EQ(cluster(12)[0], 0x5A);
  EXPECT_EQ(cluster(40)[475], 0x5A);
  EXPECT_EQ(cluster(401)[1023], 0x77);
  for (int c = 2; c <= 6; ++c) EXPECT_EQ(cluster(c)[0], 0) << c;
  // The system track is loaded into the disk area as well.
  EXPECT_EQ(cluster(9)[0], 'A');
}

TEST_P(LoadVolumeTest, WhatAnImageLacksKeepsThePreviousImagesBytes) {
  FatVolume first;
  first.storeFile({12}, Bytes(1024, 0x11));
  for (int c = 200; c < 400; ++c) first.setFat(c, 0x123);
  first.setEntry(0, d88test::directoryEntry("FIRST", "", 0x20, 12, 1));
  first.writeDisk(2 + 5 * 5, Bytes(5 * 1024, 0xA1));  // track 5
  first.writeDisk(2 + 6 * 5, Bytes(5 * 1024, 0xC3));  // track 6

  FatVolume second;
  second.storeFile({12}, Bytes(1024, 0x22));
  second.setEntry(0, d88test::directoryEntry("SECOND", "", 0x20, 12, 1));
  second.writeDisk(2 + 5 * 5, Bytes(5 * 1024, 0xB2));
  second.writeDisk(2 + 6 * 5, Bytes(5 * 1024, 0xD4));
  d88test::Image secondImage = second.image();
  secondImage.tracks[6][1].data.resize(100);  // record 2 of 100 bytes
  secondImage.tracks[1][1].data.resize(100);  // FAT sector of 100 bytes
  secondImage.tracks[5].erase(secondImage.tracks[5].begin() + 2);  // record 3
  secondImage.tracks[1][2].r = 9;  // the directory's first sector goes missing

  const Bytes container =
      d88test::buildContainer({first.image(), secondImage});
  load(container, 0);
  disk_.reader.selectImage(1);
  loadVolume(disk_.source, *volume_);

  // The first 100 FAT bytes are new, the rest are the first image's, and the
  // mixture is unpacked: clusters 200 and up are beyond byte 100.
  EXPECT_EQ(volume_->fatSector[18], 0xFF);  // entry 12 = 0xFFF in both
  EXPECT_EQ(volume_->fatTable[200], 0x123);
  EXPECT_EQ(volume_->fatTable[13], 0);
  // The directory could not be read: the first image's stays.
  EXPECT_EQ(volume_->rootDirectory[0], 'F');
  // Track 5: records 1 and 2 are new, records 3 to 5 the first image's.
  EXPECT_EQ(cluster(27)[0], 0xB2);
  EXPECT_EQ(cluster(28)[1023], 0xB2);
  EXPECT_EQ(cluster(29)[0], 0xA1);
  EXPECT_EQ(cluster(31)[1023], 0xA1);
  EXPECT_EQ(cluster(12)[0], 0x22);
  // Track 6: record 1 is new, record 2 new for its 100 bytes and the first
  // image's after them, and the track's load stops there.
  EXPECT_EQ(cluster(32)[1023], 0xD4);
  EXPECT_EQ(cluster(33)[99], 0xD4);
  EXPECT_EQ(cluster(33)[100], 0xC3);
  EXPECT_EQ(cluster(34)[0], 0xC3);
  EXPECT_EQ(cluster(36)[1023], 0xC3);
  const LoadedSectors loaded = loadVolume(disk_.source, *volume_);
  EXPECT_EQ(loaded.trackBytes[5], 2 * 1024);
  EXPECT_EQ(loaded.trackBytes[6], 1024);
  EXPECT_EQ(loaded.trackBytes[7], 5 * 1024);
}

INSTANTIATE_TEST_SUITE_P(CopiedAndInPlace, LoadVolumeTest, ::testing::Bool());

}  // namespace
}  // namespace fat
}  // namespace d88fs
