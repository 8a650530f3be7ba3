// Which file system reads an image: each one's minimal disk and the near
// misses around them.
#include "d88fs/file_systems.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "testing/boot_image.h"
#include "testing/d88_builder.h"
#include "testing/volume_loading.h"
#include "testing/fat_volume.h"
#include "testing/hubasic_disk.h"
#include "testing/n88_disk.h"
#include "testing/temp_dir.h"

namespace d88fs {
namespace {

using d88test::Bytes;
using d88test::Image;
using d88test::SectorRecord;

// A track of `count` records 1 to `count` of size code `n`, filled with `fill`.
std::vector<SectorRecord> track(int slot, int count, uint8_t n, uint8_t fill = 0) {
  std::vector<SectorRecord> records;
  for (int r = 1; r <= count; ++r) {
    SectorRecord record;
    record.c = static_cast<uint8_t>(slot / 2);
    record.h = static_cast<uint8_t>(slot % 2);
    record.r = static_cast<uint8_t>(r);
    record.n = n;
    record.data.assign(static_cast<size_t>(128) << n, fill);
    records.push_back(record);
  }
  return records;
}

// A boot sector of 1024 bytes whose parameter block describes 40 cylinders
// of 2 heads and `sectorsPerTrack` records of 1024 bytes.
Bytes bootSector1024(uint16_t sectorsPerTrack) {
  Bytes sector(1024, 0);
  d88test::putBootParameters(
      sector, {1024, 1, 1, 2, 64, static_cast<uint16_t>(80 * sectorsPerTrack), 0xFE, 1,
               sectorsPerTrack, 2});
  return sector;
}

Image fixedWithTrackZero(int records) {
  Image image = d88test::FatVolume().image();
  image.tracks[0] = track(0, records, 3);
  image.tracks[0][0].data = bootSector1024(static_cast<uint16_t>(records));
  return image;
}

Image randomImage() {
  std::mt19937 random(15);
  Image image;
  for (int slot = 0; slot < 4; ++slot) {
    for (int k = 0; k < 9; ++k) {
      SectorRecord record;
      record.c = static_cast<uint8_t>(random());
      record.h = static_cast<uint8_t>(random());
      record.r = static_cast<uint8_t>(random());
      record.n = static_cast<uint8_t>(random() % 4);
      record.data.resize(random() % 600);
      for (uint8_t& b : record.data) b = static_cast<uint8_t>(random());
      image.tracks[slot].push_back(record);
    }
  }
  return image;
}

Bytes build(const Image& image) { return d88test::buildImage(image); }

TEST(FileSystemsTest, DetectsWhatEachImageHolds) {
  Image pc98 = d88test::pc98Volume();
  Image disagrees = pc98;
  // The parameter block says 9 records per track; the track holds 8.
  disagrees.tracks[0][0].data[24] = 9;
  Image sixth = fixedWithTrackZero(6);
  Image noSystemTrack = d88test::FatVolume().image();
  noSystemTrack.tracks.erase(1);
  Image records256;
  for (int slot = 0; slot < 80; ++slot) records256.tracks[slot] = track(slot, 16, 1, 0x41);
  d88test::HuBasicDisk hu;
  hu.addFile(0x01, "GAME", "BIN", Bytes(5000, 0x11));
  d88test::HuBasicDisk badFat = hu;
  badFat.setFat(40, 0x95);
  d88test::HuBasicDisk badName = hu;
  badName.setEntry(1, d88test::huBasicEntry(0x04, "A\x07", "TXT", 0, 2));
  d88test::HuBasicDisk bootOnly;
  bootOnly.setFat(0, 0);
  bootOnly.writeRecords(0, d88test::huBasicEntry(0x01, "IPL", "Sys", 100, 16));
  d88test::N88Disk n88;
  n88.addFile("PROG", "BAS", 0x80, Bytes({0, 0}));
  Image emptyRecords = d88test::FatVolume().image();
  for (SectorRecord& record : emptyRecords.tracks[1]) record.data.clear();
  // Record 1 twice on the first track, in two sizes, the other machine's
  // first: each file system reads the size it reads.
  Image pc98Twice = pc98;
  pc98Twice.tracks[0].insert(pc98Twice.tracks[0].begin(), track(0, 1, 1, 0xC3)[0]);
  Image huTwice = bootOnly.image();
  huTwice.tracks[0].insert(huTwice.tracks[0].begin(), track(0, 1, 2, 0xC3)[0]);

  const struct {
    const char* what;
    Bytes container;
    const char* chosen;  // "" when no file system reads it
    bool claimed;  // by the fallback
  } cases[] = {
      {"the fixed geometry", build(d88test::FatVolume().image()), "fixed", true},
      {"a 2D volume of 512-byte records", d88test::smallBootVolume(), "fat", false},
      {"a PC-98 2HD volume", build(pc98), "fat", false},
      // Eight records of 1024 bytes a track are no layout of the fixed
      // geometry's: it reads no records of its own there.
      {"a boot sector the first track disagrees with", build(disagrees), "", false},
      // Track 0 holds a usable boot sector and records 1 to 5: the fixed
      // geometry reads it whatever else bids.
      {"the fixed geometry with a boot sector", build(fixedWithTrackZero(5)), "fixed", true},
      // A sixth record: the volume is the boot sector's.
      {"a boot sector and a sixth record", build(sixth), "fat", false},
      {"no system track", build(noSystemTrack), "", false},
      {"system records without data", build(emptyRecords), "", true},
      {"256-byte records, nothing recognisable", build(records256), "", false},
      {"random bytes", build(randomImage()), "", false},
      {"a Hu-BASIC disk", build(hu.image()), "hubasic", false},
      {"a Hu-BASIC boot program alone", build(bootOnly.image()), "hubasic", false},
      {"a Hu-BASIC FAT byte out of range", build(badFat.image()), "", false},
      {"a Hu-BASIC name with a control byte", build(badName.image()), "", false},
      {"an N88-BASIC disk", build(n88.image()), "n88", false},
      {"a PC-98 boot sector after a 256-byte record 1", build(pc98Twice), "fat", false},
      {"a Hu-BASIC boot entry after a 512-byte record 1", build(huTwice), "hubasic", false},
  };
  const d88test::TempDir dir;
  FileSystems systems;
  for (const auto& c : cases) {
    const std::string path = dir.file("disk.d88");
    d88test::writeFile(path, c.container);
    d88test::DiskFile disk;
    ASSERT_TRUE(disk.reader.open(path.c_str()));
    ASSERT_TRUE(disk.reader.selectImage(0));
    const Detection detection = systems.detect(disk.source);
    ASSERT_EQ(detection.bids.size(), systems.all().size());
    const std::string chosen =
        detection.chosen == nullptr || detection.unread ? "" : detection.chosen->name();
    EXPECT_EQ(chosen, c.chosen) << c.what;
    EXPECT_EQ(detection.claimed, c.claimed) << c.what;
    // The fallback bids on everything, and least.
    EXPECT_EQ(detection.bids.back().score, 1) << c.what;
    EXPECT_EQ(systems.all().back()->name(), std::string("fixed"));
    EXPECT_NE(detection.bid.reason, "") << c.what;
  }
}

// The boot sector's volume is loaded from it; the higher bid for a FAT that
// begins with the media byte says so.
TEST(FileSystemsTest, FatBidsMoreForItsMediaByte) {
  const d88test::TempDir dir;
  FileSystems systems;
  Image pc98 = d88test::pc98Volume();
  Image noMediaByte = pc98;
  noMediaByte.tracks[0][1].data[0] = 0;  // the first FAT, record 2
  int32_t scores[2] = {};
  int k = 0;
  for (const Image& image : {pc98, noMediaByte}) {
    const std::string path = dir.file("disk.d88");
    d88test::writeFile(path, d88test::buildImage(image));
    d88test::DiskFile disk;
    ASSERT_TRUE(disk.reader.open(path.c_str()));
    ASSERT_TRUE(disk.reader.selectImage(0));
    FileSystem* const fat = systems.find("fat");
    ASSERT_NE(fat, nullptr);
    scores[k++] = fat->bid(disk.source).score;
    const Volume* const volume = fat->load(disk.source);
    ASSERT_NE(volume, nullptr);
    std::vector<Entry> entries;
    EXPECT_TRUE(volume->entries(nullptr, &entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "HELLO.TXT");
    EXPECT_EQ(volume->geometry().sectorCount, 77 * 2 * 8);
  }
  EXPECT_GT(scores[1], 0);
  EXPECT_GT(scores[0], scores[1]);
  EXPECT_EQ(systems.find("hfs"), nullptr);
  EXPECT_EQ(fileSystemNames(), (std::vector<std::string>{"fat", "hubasic", "n88", "fbasic", "fixed"}));
}

}  // namespace
}  // namespace d88fs
