// PlainImage: the records a geometry lays over a file of sectors, found by
// their IDs alone, in a file that may end anywhere; the sizes of the known
// geometries, and the texts --geometry takes.
#include "d88/plain_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "testing/d88_builder.h"
#include "testing/temp_dir.h"

namespace d88 {

// Found by argument lookup, in the namespace of the type.
static bool operator==(const PlainGeometry& a, const PlainGeometry& b) {
  return a.cylinders == b.cylinders && a.heads == b.heads && a.sectors == b.sectors &&
         a.sizeCode == b.sizeCode;
}
static void PrintTo(const PlainGeometry& g, std::ostream* out) { *out << g.text(); }

namespace {

using d88test::Bytes;

// `size` bytes, each record of 128 bytes telling itself apart: byte k is
// k / 128 (the record's place in the file) plus k % 128.
Bytes numbered(size_t size) {
  Bytes bytes(size);
  for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<uint8_t>(k / 128 * 3 + k % 128);
  return bytes;
}

Bytes slice(const Bytes& bytes, size_t from, size_t length) {
  return Bytes(bytes.begin() + static_cast<long>(from),
               bytes.begin() + static_cast<long>(from + length));
}

class PlainImageTest : public ::testing::Test {
 protected:
  // Opens `bytes` as the file of a plain image of `layouts`, image selected.
  PlainImage& open(const Bytes& bytes, std::vector<PlainGeometry> layouts) {
    bytes_ = bytes;
    d88test::writeFile(path_, bytes);
    EXPECT_TRUE(reader_.open(path_.c_str()));
    image_.emplace(reader_, std::move(layouts));
    EXPECT_TRUE(image_->selectImage(0));
    return *image_;
  }
  std::vector<RecordId> ids(int32_t slot, int32_t most = 300) {
    std::vector<RecordId> found(static_cast<size_t>(most));
    found.resize(static_cast<size_t>(image_->recordIds(slot, found.data(), most)));
    return found;
  }

  d88test::TempDir directory_;
  const std::string path_ = directory_.file("disk.img");
  Bytes bytes_;
  D88Reader reader_;
  std::optional<PlainImage> image_;
};

// 3 cylinders, 2 heads, 4 records of 128 bytes: track t = 2c + h at byte
// t x 512, each record's ID that of its place.
TEST_F(PlainImageTest, TracksRecordsAndHeadersOfTheGeometry) {
  PlainImage& image = open(numbered(3 * 2 * 4 * 128), {{3, 2, 4, 0}});
  EXPECT_EQ(image.kind(), SourceKind::kPlain);
  EXPECT_EQ(image.imageCount(), 1);
  EXPECT_EQ(image.selectedIndex(), 0);
  EXPECT_FALSE(image.hasHeader());
  EXPECT_STREQ(image.imageName(), "");
  EXPECT_EQ(image.mediaType(), -1);
  EXPECT_EQ(image.writeProtect(), -1);
  EXPECT_EQ(image.imageSize(), 3072);
  EXPECT_EQ(image.bytesLacking(), 0);
  EXPECT_EQ(image.fileSize(), 3072);

  EXPECT_EQ(ids(3), (std::vector<RecordId>{{1, 1, 1, 0}, {1, 1, 2, 0}, {1, 1, 3, 0},
                                           {1, 1, 4, 0}}));
  EXPECT_EQ(ids(3, 2).size(), 2u);
  EXPECT_EQ(ids(3, 0).size(), 0u);
  RecordHeader headers[8];
  std::vector<uint8_t> data = {0xAA};  // appended to
  ASSERT_EQ(image.recordHeaders(3, headers, 8, &data), 4);
  for (int k = 0; k < 4; ++k) {
    const RecordHeader& h = headers[k];
    EXPECT_EQ(h.id(), (RecordId{1, 1, static_cast<uint8_t>(k + 1), 0}));
    EXPECT_EQ(h.sectorCount, 4);
    EXPECT_EQ(h.density, 0);
    EXPECT_EQ(h.deleted, 0);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.dataSize, 128);
    EXPECT_EQ(h.dataAvailable, 128);
  }
  Bytes expected = {0xAA};
  const Bytes track3 = slice(bytes_, 3 * 512, 512);
  expected.insert(expected.end(), track3.begin(), track3.end());
  EXPECT_EQ(data, expected);
  EXPECT_EQ(image.recordHeaders(3, headers, 1), 1);

  // Slots past the geometry, or outside the track table, hold nothing.
  for (const int32_t slot : {6, 7, 163, 164, -1}) {
    EXPECT_FALSE(image.hasTrack(slot)) << slot;
    EXPECT_TRUE(ids(slot).empty()) << slot;
    EXPECT_EQ(image.recordHeaders(slot, headers, 8), 0) << slot;
  }
  EXPECT_TRUE(image.hasTrack(5));
}

// A record is found by its ID alone: the slot's cylinder and head, the
// geometry's N and R from 1 to S. Nothing else reads, and leaves the
// destination as it was.
TEST_F(PlainImageTest, RecordsReadByTheirIdOnly) {
  PlainImage& image = open(numbered(3 * 2 * 4 * 128), {{3, 2, 4, 0}});
  uint8_t record[200];
  ASSERT_EQ(image.readRecord(3, {1, 1, 2, 0}, record, 200), 128);
  EXPECT_EQ(Bytes(record, record + 128), slice(bytes_, 3 * 512 + 128, 128));
  EXPECT_EQ(image.readRecord(3, {1, 1, 4, 0}, record, 10), 10);
  EXPECT_EQ(Bytes(record, record + 10), slice(bytes_, 3 * 512 + 3 * 128, 10));
  EXPECT_EQ(image.readSector(4, 1, 0, record, 128), 128);  // slot 4: cylinder 2, head 0
  EXPECT_EQ(Bytes(record, record + 128), slice(bytes_, 4 * 512, 128));

  const struct {
    const char* what;
    int32_t slot;
    RecordId id;
  } misses[] = {
      {"another cylinder", 3, {0, 1, 2, 0}}, {"another head", 3, {1, 0, 2, 0}},
      {"another size code", 3, {1, 1, 2, 1}}, {"record 0", 3, {1, 1, 0, 0}},
      {"record past S", 3, {1, 1, 5, 0}},     {"a slot past the geometry", 6, {3, 0, 1, 0}},
  };
  for (const auto& m : misses) {
    uint8_t untouched[128];
    std::fill(std::begin(untouched), std::end(untouched), 0x5A);
    EXPECT_EQ(image.readRecord(m.slot, m.id, untouched, 128), 0) << m.what;
    EXPECT_EQ(untouched[0], 0x5A) << m.what;
    EXPECT_EQ(image.recordInPlace(m.slot, m.id, 16), nullptr) << m.what;
  }
  EXPECT_EQ(image.readRecord(3, {1, 1, 2, 0}, record, 0), 0);

  if (image.inPlace()) {
    const uint8_t* const place = image.recordInPlace(3, {1, 1, 2, 0}, 128);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(Bytes(place, place + 128), slice(bytes_, 3 * 512 + 128, 128));
    // More than the record holds is not in place.
    EXPECT_EQ(image.recordInPlace(3, {1, 1, 2, 0}, 129), nullptr);
  }
}

// A file shorter than its geometry: a record it reaches in part is on its
// track held short, the records after it and the tracks past the end are
// not there.
TEST_F(PlainImageTest, FileCutShort) {
  // 200 bytes short of 3 x 2 x 4 x 128: slot 5 holds records 1 and 2, 56
  // bytes of record 3, nothing of record 4.
  PlainImage& image = open(numbered(3072 - 200), {{3, 2, 4, 0}});
  EXPECT_EQ(image.imageSize(), 3072);
  EXPECT_EQ(image.bytesLacking(), 200);
  EXPECT_EQ(ids(5).size(), 3u);
  RecordHeader headers[4];
  std::vector<uint8_t> data;
  ASSERT_EQ(image.recordHeaders(5, headers, 4, &data), 3);
  EXPECT_EQ(headers[2].dataSize, 128);
  EXPECT_EQ(headers[2].dataAvailable, 56);
  EXPECT_EQ(headers[2].sectorCount, 4);  // as the geometry has it
  EXPECT_EQ(data, slice(bytes_, 5 * 512, 2 * 128 + 56));
  uint8_t record[128];
  EXPECT_EQ(image.readRecord(5, {2, 1, 3, 0}, record, 128), 56);
  EXPECT_EQ(image.readRecord(5, {2, 1, 4, 0}, record, 128), 0);
  EXPECT_EQ(image.recordInPlace(5, {2, 1, 3, 0}, 128), nullptr);

  // Ending where a track begins: that track and the rest are not there.
  PlainImage& shorter = open(numbered(2 * 512), {{3, 2, 4, 0}});
  EXPECT_EQ(shorter.bytesLacking(), 2048);
  EXPECT_TRUE(shorter.hasTrack(1));
  EXPECT_EQ(ids(1).size(), 4u);
  for (const int32_t slot : {2, 3, 4, 5}) {
    EXPECT_FALSE(shorter.hasTrack(slot)) << slot;
    EXPECT_TRUE(ids(slot).empty()) << slot;
  }
}

// One head: cylinder c lies in slot 2c, at byte c x S x size; the odd
// slots hold nothing.
TEST_F(PlainImageTest, SingleSidedUsesTheEvenSlots) {
  PlainImage& image = open(numbered(4 * 2 * 128), {{4, 1, 2, 0}});
  for (int32_t c = 0; c < 4; ++c) {
    EXPECT_TRUE(image.hasTrack(2 * c)) << c;
    EXPECT_FALSE(image.hasTrack(2 * c + 1)) << c;
    uint8_t record[128];
    ASSERT_EQ(image.readSector(2 * c, 2, 0, record, 128), 128) << c;
    EXPECT_EQ(Bytes(record, record + 128), slice(bytes_, (2 * c + 1) * 128, 128)) << c;
  }
  EXPECT_EQ(ids(2), (std::vector<RecordId>{{1, 0, 1, 0}, {1, 0, 2, 0}}));
  EXPECT_FALSE(image.hasTrack(8));
}

// The layouts of one file: each changes where the records lie; selecting
// the image selects the first again.
TEST_F(PlainImageTest, Layouts) {
  const PlainGeometry twoHeads = {2, 2, 2, 1};
  const PlainGeometry oneHead = {4, 1, 2, 1};
  PlainImage& image = open(numbered(2048), {twoHeads, oneHead});
  EXPECT_EQ(image.layoutCount(), 2);
  EXPECT_EQ(image.selectedLayout(), 0);
  PlainGeometry g;
  ASSERT_TRUE(image.layoutGeometry(&g));
  EXPECT_EQ(g, twoHeads);
  uint8_t record[256];
  ASSERT_EQ(image.readSector(2, 1, 1, record, 256), 256);  // track 2 at byte 1024
  EXPECT_EQ(Bytes(record, record + 256), slice(bytes_, 1024, 256));
  EXPECT_TRUE(image.hasTrack(1));

  ASSERT_TRUE(image.selectLayout(1));
  ASSERT_TRUE(image.layoutGeometry(&g));
  EXPECT_EQ(g, oneHead);
  EXPECT_EQ(image.imageSize(), 2048);
  ASSERT_EQ(image.readSector(2, 1, 1, record, 256), 256);  // track 1 at byte 512
  EXPECT_EQ(Bytes(record, record + 256), slice(bytes_, 512, 256));
  EXPECT_FALSE(image.hasTrack(1));
  EXPECT_TRUE(image.hasTrack(6));

  EXPECT_FALSE(image.selectLayout(2));
  EXPECT_FALSE(image.selectLayout(-1));
  EXPECT_EQ(image.selectedLayout(), 1);
  ASSERT_TRUE(image.selectImage(0));
  EXPECT_EQ(image.selectedLayout(), 0);

  // No image but the first; with none selected there is nothing.
  EXPECT_FALSE(image.selectImage(1));
  EXPECT_EQ(image.selectedIndex(), -1);
  EXPECT_FALSE(image.hasTrack(0));
  EXPECT_TRUE(ids(0).empty());
  EXPECT_FALSE(image.layoutGeometry(&g));
  EXPECT_FALSE(image.selectLayout(0));
  EXPECT_EQ(image.imageSize(), 0);
  EXPECT_EQ(image.readSector(0, 1, 1, record, 256), 0);
}

TEST(PlainGeometryTest, SizesOfTheKnownImages) {
  EXPECT_EQ(plainGeometriesOfSize(327680),
            (std::vector<PlainGeometry>{{40, 2, 16, 1}, {40, 2, 8, 2}, {80, 1, 8, 2}}));
  EXPECT_EQ(plainGeometriesOfSize(368640),
            (std::vector<PlainGeometry>{{40, 2, 9, 2}, {80, 1, 9, 2}}));
  EXPECT_EQ(plainGeometriesOfSize(1261568), (std::vector<PlainGeometry>{{77, 2, 8, 3}}));
  // Every geometry offered for a size takes that many bytes.
  for (const int64_t size : {163840, 184320, 327680, 368640, 409600, 655360, 737280, 1025024,
                             1228800, 1261568, 1474560}) {
    const std::vector<PlainGeometry> geometries = plainGeometriesOfSize(size);
    EXPECT_FALSE(geometries.empty()) << size;
    for (const PlainGeometry& g : geometries) EXPECT_EQ(g.bytes(), size) << g.text();
  }
  for (const int64_t size : {0, 1, 327679, 327681, 348848, 2000000}) {
    EXPECT_TRUE(plainGeometriesOfSize(size).empty()) << size;
  }
}

TEST(PlainGeometryTest, ParsesTheGeometryText) {
  const struct {
    const char* text;
    PlainGeometry geometry;
  } accepted[] = {
      {"40x2x16x256", {40, 2, 16, 1}},  {"1x1x1x128", {1, 1, 1, 0}},
      {"82x2x16x1024", {82, 2, 16, 3}}, {"80X2X9X512", {80, 2, 9, 2}},
      {"8x2x16x16384", {8, 2, 16, 7}},  // 4 MiB, the most
      {"00040x2x9x512", {40, 2, 9, 2}},
  };
  for (const auto& a : accepted) {
    PlainGeometry g;
    EXPECT_TRUE(parsePlainGeometry(a.text, &g)) << a.text;
    EXPECT_EQ(g, a.geometry) << a.text;
  }
  const char* const refused[] = {
      "0x2x9x512",       // no cylinder
      "83x2x9x512",      // more cylinders than a track table holds
      "40x0x9x512",  "40x3x9x512",  // 1 or 2 heads
      "40x2x0x512",  "40x2x256x512",  // 1 to 255 records
      "40x2x9x100",  "40x2x9x64", "40x2x9x32768", "40x2x9x0",  // 128 to 16384, powers of two
      "82x2x255x16384", "9x2x16x16384",  // more than 4 MiB
      "40x2x9x512 ", "40x2x9x512x", "40x2x9x512k",  // trailing junk
      "40x2x9", "40x2x9x", "x2x9x512", "40xx2x9x512", "",  // a part missing
      "000040x2x9x512", "40x2x9x0000512", "40x2x9x99999999999",  // too many digits
      "-40x2x9x512", "+40x2x9x512", " 40x2x9x512", "40 x2x9x512", "40*2*9*512",
  };
  for (const char* text : refused) {
    PlainGeometry g = {7, 1, 7, 3};
    EXPECT_FALSE(parsePlainGeometry(text, &g)) << text;
    EXPECT_EQ(g, (PlainGeometry{7, 1, 7, 3})) << text;
  }
}

}  // namespace
}  // namespace d88
