// Every load of a sector image starts from zeros, whatever an earlier load
// of the same size left there.
#include "d88fs/sector_image.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/d88_builder.h"
#include "testing/volume_loading.h"
#include "testing/temp_dir.h"

namespace d88fs {
namespace {

using d88test::Bytes;
using d88test::SectorRecord;

// One track (slot 0) of records 1 to 4 of 128 bytes; record 2 is left out
// and record 3 holds only `shortSize` bytes, where `gaps` asks for them.
d88test::Image fourRecords(uint8_t fill, bool gaps, uint16_t shortSize) {
  d88test::Image image;
  for (uint8_t r = 1; r <= 4; ++r) {
    if (gaps && r == 2) continue;
    SectorRecord record;
    record.r = r;
    record.n = 0;
    record.data.assign(gaps && r == 3 ? shortSize : 128, fill);
    image.tracks[0].push_back(record);
  }
  return image;
}

TEST(SectorImageTest, EachLoadStartsFromZeros) {
  const Geometry geometry = {1, 1, 4, 128, 4};
  const d88test::TempDir dir;
  const std::string path = dir.file("two.d88");
  d88test::writeFile(path, d88test::buildContainer({fourRecords(0xAA, false, 0),
                                                    fourRecords(0x55, true, 50)}));
  d88test::DiskFile disk;
  ASSERT_TRUE(disk.reader.open(path.c_str()));
  SectorImage image;
  for (const int32_t number : {0, 1, 0}) {
    ASSERT_TRUE(disk.reader.selectImage(number));
    image.load(disk.source, geometry);
    ASSERT_EQ(image.bytes.size(), 512u);
    Bytes expected(512, number == 0 ? 0xAA : 0x55);
    if (number == 1) {
      // Record 2 is missing, record 3 holds 50 bytes: zeros after them.
      std::fill(expected.begin() + 128, expected.begin() + 256, 0);
      std::fill(expected.begin() + 256 + 50, expected.begin() + 384, 0);
    }
    EXPECT_EQ(Bytes(image.bytes.data(), image.bytes.data() + 512), expected) << number;
    EXPECT_TRUE(image.sectorLoaded(0));
    EXPECT_EQ(image.sectorLoaded(1), number == 0);
    EXPECT_EQ(image.sectorLoaded(2), number == 0);
  }
}

}  // namespace
}  // namespace d88fs
