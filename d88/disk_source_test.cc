/*
 * Checks that trackHeaders returns a track too long for its first buffer whole and without doubled
 * data, using a container built in a temporary directory and read through D88Source.
 */
#include "d88/disk_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d88/d88_reader.h"
#include "d88/d88_source.h"
#include "testing/d88_builder.h"
#include "testing/temp_dir.h"

namespace d88 {
namespace {

using d88test::Bytes;

TEST(DiskSourceTest, TrackHeadersTakeEveryRecordOfAnyTrackAndAppendTheirData) {
  // Slot 0 holds more records than the first buffer (1,000 of 2 bytes),
  // slot 1 three.
  d88test::Image image;
  for (int k = 0; k < 1000; ++k) {
    d88test::SectorRecord record;
    // R wraps at 256, so IDs repeat within the track; the two data bytes carry the full index.
    record.r = static_cast<uint8_t>(k);
    record.n = 0;
    record.data = {static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8)};
    image.tracks[0].push_back(record);
  }
  for (int k = 1; k <= 3; ++k) {
    d88test::SectorRecord record;
    record.h = 1;
    record.r = static_cast<uint8_t>(k);
    record.data = Bytes(1024, static_cast<uint8_t>(k));
    image.tracks[1].push_back(record);
  }
  d88test::TempDir dir;
  d88test::writeFile(dir.file("disk.d88"), d88test::buildContainer({image}));
  D88Reader reader;
  ASSERT_TRUE(reader.open(dir.file("disk.d88").c_str()));
  D88Source source(reader);
  ASSERT_TRUE(source.selectImage(0));

  std::vector<RecordHeader> headers;
  std::vector<uint8_t> data = {0xAA};  // appended to, never cleared
  // The first walk fills its buffer and is repeated with more room. Data left over from it would
  // make the size exceed 2,001.
  ASSERT_EQ(source.trackHeaders(0, &headers, &data), 1000);
  ASSERT_EQ(headers.size(), 1000u);
  EXPECT_EQ(headers[999].r, 999 % 256);
  EXPECT_EQ(headers[999].dataSize, 2);
  ASSERT_EQ(data.size(), 1u + 2000u);
  EXPECT_EQ(data[0], 0xAA);
  EXPECT_EQ(data[1 + 2 * 999], 999 % 256);
  EXPECT_EQ(data[2 + 2 * 999], 999 >> 8);

  data.clear();
  // The headers vector is reused with its larger capacity, yet must shrink to three. No data
  // vector is passed, so data stays empty.
  ASSERT_EQ(source.trackHeaders(1, &headers), 3);
  EXPECT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[2].r, 3);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(source.trackHeaders(2, &headers, &data), 0);  // no track
  EXPECT_TRUE(headers.empty());
}

}  // namespace
}  // namespace d88
