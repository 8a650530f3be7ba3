#include "d88/d88_reader.h"

#include <gtest/gtest.h>

#include "testing/system_differences.h"
#if D88TEST_POSIX
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

#include "testing/d88_builder.h"
#include "testing/temp_dir.h"

namespace d88 {
namespace {

using d88test::buildContainer;
using d88test::buildImage;
using d88test::Bytes;
using d88test::Image;
using d88test::SectorRecord;

// A record whose data is `size` copies of `fill`.
SectorRecord record(uint8_t c, uint8_t h, uint8_t r, uint8_t n, size_t size,
                    uint8_t fill) {
  SectorRecord result;
  result.c = c;
  result.h = h;
  result.r = r;
  result.n = n;
  result.data.assign(size, fill);
  return result;
}

// A track of records 1 to `records` with ID (c, h, r, 0) and 128 bytes each,
// record r filled with `fillBase` + r.
std::vector<SectorRecord> track(uint8_t c, uint8_t h, int records,
                                uint8_t fillBase) {
  std::vector<SectorRecord> result;
  for (int r = 1; r <= records; ++r) {
    result.push_back(record(c, h, static_cast<uint8_t>(r), 0, 128,
                            static_cast<uint8_t>(fillBase + r)));
  }
  return result;
}

class D88ReaderTest : public ::testing::Test {
 protected:
  // Writes `bytes` as the container and opens it with the fixture's reader.
  void openContainer(const Bytes& bytes) {
    d88test::writeFile(path_, bytes);
    ASSERT_TRUE(reader_.open(path_.c_str()));
  }
  // One image holding `image`, opened and selected.
  void openImage(const Image& image) {
    openContainer(buildImage(image));
    ASSERT_TRUE(reader_.selectImage(0));
  }

  d88test::TempDir dir_;
  const std::string path_ = dir_.file("disk.d88");
  D88Reader reader_;
};

TEST_F(D88ReaderTest, FreshReaderHasNothing) {
  EXPECT_EQ(reader_.imageCount(), 0);
  EXPECT_EQ(reader_.selectedIndex(), -1);
  EXPECT_EQ(reader_.mediaType(), -1);
  EXPECT_STREQ(reader_.imageName(), "");
  EXPECT_FALSE(reader_.selectImage(0));
  uint8_t buffer[4] = {};
  EXPECT_EQ(reader_.readSector(0, 0, 0, 1, 0, buffer, 4), 0);
  EXPECT_EQ(reader_.readIds(0, buffer, 4), 0);
}

TEST_F(D88ReaderTest, OpenFailsOnMissingFileAndDirectory) {
  EXPECT_FALSE(reader_.open(dir_.file("absent.d88").c_str()));
  EXPECT_FALSE(reader_.open(dir_.path().u8string().c_str()));
  EXPECT_EQ(reader_.imageCount(), 0);
  EXPECT_FALSE(reader_.selectImage(0));
}

TEST_F(D88ReaderTest, OpenStreamTakesAStreamItCanSeekIn) {
  d88test::writeFile(path_, Bytes(2 * 688, 0));
  ASSERT_TRUE(reader_.openStream(std::fopen(path_.c_str(), "rb")));
  EXPECT_EQ(reader_.imageCount(), 64);  // image size 0: the same header again
  EXPECT_FALSE(reader_.openStream(nullptr));
}

TEST_F(D88ReaderTest, AStreamThatCannotSeekIsNoContainer) {
  D88TEST_SKIP_UNLESS_POSIX();
#if D88TEST_POSIX
  // A pipe cannot be read by position: no container, even with bytes in it.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], Bytes(688, 0).data(), 688), 688);
  close(ends[1]);
  EXPECT_FALSE(reader_.openStream(fdopen(ends[0], "rb")));
  EXPECT_EQ(reader_.imageCount(), 0);
  EXPECT_FALSE(reader_.selectImage(0));
#endif
}

TEST_F(D88ReaderTest, CountsOnlyWholeHeaders) {
  const struct {
    size_t size;
    int32_t images;
  } cases[] = {{0, 0}, {687, 0}, {688, 1}, {688 + 687, 1}, {2 * 688, 2}};
  for (const auto& c : cases) {
    Bytes bytes(c.size, 0);
    // Each header says 688 bytes, so the next one follows at once.
    for (size_t at = 0; at + 688 <= c.size; at += 688) {
      d88test::putLe32(bytes, at + 0x1C, 688);
    }
    openContainer(bytes);
    EXPECT_EQ(reader_.imageCount(), c.images) << "file of " << c.size;
    // What is left after the last whole header is a header cut short.
    EXPECT_EQ(reader_.trailingBytes(), static_cast<int64_t>(c.size % 688)) << c.size;
    EXPECT_EQ(reader_.trailingImageLacking(), c.size % 688 == 0 ? 0 : 688 - c.size % 688)
        << c.size;
    EXPECT_FALSE(reader_.changedWhileOpen());
  }
}

// A header cut after its size field lacks what that size reaches past the
// file; a file cut while it is open is seen as changed.
TEST_F(D88ReaderTest, CutHeadersAndFilesThatChange) {
  Bytes bytes(688 + 0x20, 0);
  d88test::putLe32(bytes, 0x1C, 688);
  d88test::putLe32(bytes, 688 + 0x1C, 5000);
  openContainer(bytes);
  EXPECT_EQ(reader_.imageCount(), 1);
  EXPECT_EQ(reader_.trailingImageLacking(), 5000 - 0x20);
  D88TEST_SKIP_UNLESS_POSIX();  // a file open for reading cut short in place
  bytes.resize(688);
  d88test::writeFile(path_, bytes);
  EXPECT_TRUE(reader_.changedWhileOpen());
}

// The status byte of the record a read finds, -1 where there is none.
TEST_F(D88ReaderTest, GivesTheStatusOfTheRecordRead) {
  Image image;
  image.tracks[0] = track(0, 0, 2, 0x10);
  image.tracks[0][1].status = 0xB0;
  openImage(image);
  EXPECT_EQ(reader_.sectorStatus(0, 0, 0, 1, 0), 0);
  EXPECT_EQ(reader_.sectorStatus(0, 0, 0, 2, 0), 0xB0);
  EXPECT_EQ(reader_.sectorStatus(0, 0, 0, 3, 0), -1);
  EXPECT_EQ(reader_.sectorStatus(1, 0, 0, 1, 0), -1);
}

TEST_F(D88ReaderTest, FollowsTheImageChain) {
  Image a, b, c;
  a.name = "FIRST";
  a.mediaType = 0x20;
  a.tracks[0] = track(0, 0, 2, 0x10);
  b.name = "SECOND";
  b.trailer.assign(100, 0xEE);
  c.name = "0123456789ABCDEF";  // sixteen bytes, no terminator in the header
  c.mediaType = 0xFF;
  openContainer(buildContainer({a, b, c}));
  ASSERT_EQ(reader_.imageCount(), 3);

  ASSERT_TRUE(reader_.selectImage(2));
  EXPECT_EQ(reader_.selectedIndex(), 2);
  EXPECT_EQ(std::string(reader_.imageName()), "0123456789ABCDEF");
  EXPECT_EQ(reader_.mediaType(), 0xFF);

  ASSERT_TRUE(reader_.selectImage(0));
  EXPECT_STREQ(reader_.imageName(), "FIRST");
  EXPECT_EQ(reader_.mediaType(), 0x20);
  uint8_t buffer[128];
  EXPECT_EQ(reader_.readSector(0, 0, 0, 2, 0, buffer, 128), 128);
  EXPECT_EQ(buffer[0], 0x12);
}

TEST_F(D88ReaderTest, NameStopsAtFirstZeroByte) {
  Image image;
  image.name = std::string("AB\0CD", 5);
  openImage(image);
  EXPECT_EQ(std::string(reader_.imageName(), 17), std::string(17, '\0').replace(0, 2, "AB"));
}

TEST_F(D88ReaderTest, ZeroImageSizeFindsTheSameHeaderUpToTheLimit) {
  Image image;
  image.imageSize = 0;
  openContainer(buildImage(image));
  EXPECT_EQ(reader_.imageCount(), kMaxImages);
  EXPECT_TRUE(reader_.selectImage(kMaxImages - 1));
}

TEST_F(D88ReaderTest, ScanEndsWhereTheNextPositionIsOutOfRange) {
  // An image size that leads before the file, and one that leads past 2^31-1
  // from the second image: each ends the scan after the image that says it.
  Image backwards;
  backwards.imageSize = -1;
  openContainer(buildContainer({backwards, backwards}));
  EXPECT_EQ(reader_.imageCount(), 1);

  Image first, huge;
  huge.imageSize = INT32_MAX;
  openContainer(buildContainer({first, huge, first}));
  EXPECT_EQ(reader_.imageCount(), 2);
}

TEST_F(D88ReaderTest, NegativeImageSizeMayStepBack) {
  // 688 forward, then back to the first image again: the scan is bounded by
  // the image limit, not by the direction of the chain.
  Image forward, back;
  back.imageSize = -688;
  openContainer(buildContainer({forward, back}));
  EXPECT_EQ(reader_.imageCount(), kMaxImages);
}

// The header's fields as stored, for callers that judge a container: the
// write-protect byte, the size field and every table entry, read signed.
TEST_F(D88ReaderTest, HeaderFieldsAsStored) {
  Image image;
  image.tracks[0] = track(0, 0, 1, 0);
  image.trackOffsets[5] = -7;
  image.trackOffsets[163] = 0x7FFFFFFF;
  Bytes bytes = buildImage(image);
  bytes[0x1A] = 0x10;
  openContainer(bytes);
  EXPECT_EQ(reader_.writeProtect(), -1);
  EXPECT_EQ(reader_.imageSize(), 0);
  EXPECT_EQ(reader_.trackOffset(0), 0);
  ASSERT_TRUE(reader_.selectImage(0));
  EXPECT_EQ(reader_.writeProtect(), 0x10);
  EXPECT_EQ(reader_.imageSize(), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(reader_.trackOffset(0), kHeaderSize);
  EXPECT_EQ(reader_.trackOffset(1), 0);
  EXPECT_EQ(reader_.trackOffset(5), -7);
  EXPECT_EQ(reader_.trackOffset(163), 0x7FFFFFFF);
  EXPECT_EQ(reader_.trackOffset(-1), 0);
  EXPECT_EQ(reader_.trackOffset(kTrackSlots), 0);
  EXPECT_FALSE(reader_.selectImage(1));
  EXPECT_EQ(reader_.writeProtect(), -1);
  EXPECT_EQ(reader_.imageSize(), 0);
  EXPECT_EQ(reader_.trackOffset(0), 0);
}

// Record headers as stored, walked as readIds walks them, with the data the
// file holds of each.
TEST_F(D88ReaderTest, RecordHeadersAsStored) {
  Image image;
  image.tracks[0] = track(0, 0, 3, 0);
  image.tracks[0][1].dataSize = 200;  // the next record starts 200 bytes on
  image.tracks[0][1].data.resize(200, 0x11);
  image.tracks[0][2].r = 7;
  Bytes bytes = buildImage(image);
  const size_t second = kHeaderSize + kSectorHeaderSize + 128;
  bytes[second + kRecordDensityOffset] = 0x40;
  bytes[second + kRecordDeletedOffset] = 0x10;
  bytes[second + kRecordStatusOffset] = 0xB0;
  bytes.resize(bytes.size() - 28);  // the last record's data cut short
  openContainer(bytes);
  ASSERT_TRUE(reader_.selectImage(0));
  RecordHeader headers[8];
  ASSERT_EQ(reader_.readRecordHeaders(0, headers, 8), 3);
  uint8_t ids[4 * 8];
  ASSERT_EQ(reader_.readIds(0, ids, sizeof ids), 12);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(headers[i].r, ids[4 * i + 2]);
    EXPECT_EQ(headers[i].sectorCount, 3);
  }
  EXPECT_EQ(headers[0].density, 0);
  EXPECT_EQ(headers[0].dataAvailable, 128);
  EXPECT_EQ(headers[1].density, 0x40);
  EXPECT_EQ(headers[1].deleted, 0x10);
  EXPECT_EQ(headers[1].status, 0xB0);
  EXPECT_EQ(headers[1].dataSize, 200);
  EXPECT_EQ(headers[2].r, 7);
  EXPECT_EQ(headers[2].dataSize, 128);
  EXPECT_EQ(headers[2].dataAvailable, 100);
  EXPECT_EQ(reader_.readRecordHeaders(0, headers, 2), 2);
  EXPECT_EQ(reader_.readRecordHeaders(1, headers, 8), 0);
}

TEST_F(D88ReaderTest, FailedSelectionLeavesNoCurrentImage) {
  Image image;
  image.name = "DISK";
  image.mediaType = 7;
  image.tracks[0] = track(0, 0, 1, 0);
  openContainer(buildImage(image));
  for (const int32_t index : {-1, 1, INT32_MIN, INT32_MAX}) {
    ASSERT_TRUE(reader_.selectImage(0));
    EXPECT_FALSE(reader_.selectImage(index)) << index;
    EXPECT_EQ(reader_.selectedIndex(), -1);
    EXPECT_EQ(reader_.mediaType(), -1);
    EXPECT_STREQ(reader_.imageName(), "");
    uint8_t buffer[128];
    EXPECT_EQ(reader_.readSector(0, 0, 0, 1, 0, buffer, 128), 0);
  }
}

TEST_F(D88ReaderTest, SelectionFailsWhenTheHeaderIsGoneFromTheFile) {
  Image image;
  openContainer(buildContainer({image, image}));
  ASSERT_EQ(reader_.imageCount(), 2);
  std::filesystem::resize_file(path_, 688 + 100);
  EXPECT_TRUE(reader_.selectImage(0));
  EXPECT_FALSE(reader_.selectImage(1));
  EXPECT_EQ(reader_.selectedIndex(), -1);
}

TEST_F(D88ReaderTest, ReopenForgetsTheOldContainerButKeepsTheSectorRange) {
  Image image;
  image.tracks[0] = track(0, 0, 2, 0);
  image.tracks[1] = track(0, 1, 2, 0x40);
  openContainer(buildImage(image));
  ASSERT_TRUE(reader_.selectImage(0));
  reader_.setSectorRange(1, 2);

  EXPECT_FALSE(reader_.open(dir_.file("absent.d88").c_str()));
  EXPECT_EQ(reader_.imageCount(), 0);
  EXPECT_EQ(reader_.selectedIndex(), -1);
  uint8_t buffer[256];
  EXPECT_EQ(reader_.readSector(0, 0, 0, 1, 0, buffer, 128), 0);

  ASSERT_TRUE(reader_.open(path_.c_str()));
  EXPECT_EQ(reader_.selectedIndex(), -1);
  ASSERT_TRUE(reader_.selectImage(0));
  // Range 1 to 2 still holds: record 2 of slot 0 is followed by record 1 of
  // slot 1.
  EXPECT_EQ(reader_.readSectors(0, 0, 0, 2, 0, buffer, 256), 256);
  EXPECT_EQ(buffer[128], 0x41);

  EXPECT_TRUE(reader_.open(nullptr));
  EXPECT_EQ(reader_.imageCount(), 0);
  EXPECT_FALSE(reader_.selectImage(0));
}

TEST_F(D88ReaderTest, ReadSectorFindsTheRecordWithTheWholeId) {
  Image image;
  image.tracks[3] = {record(1, 1, 1, 2, 16, 0xA0),  // N differs
                     record(1, 1, 1, 0, 16, 0xA1),
                     record(1, 1, 1, 0, 16, 0xA2)};  // same ID again
  openImage(image);
  uint8_t buffer[16] = {};
  EXPECT_EQ(reader_.readSector(3, 1, 1, 1, 0, buffer, 16), 16);
  EXPECT_EQ(buffer[0], 0xA1);
  EXPECT_EQ(reader_.readSector(3, 1, 1, 1, 2, buffer, 16), 16);
  EXPECT_EQ(buffer[0], 0xA0);
  // Arguments are compared as whole integers with the bytes.
  EXPECT_EQ(reader_.readSector(3, 1 + 256, 1, 1, 0, buffer, 16), 0);
  EXPECT_EQ(reader_.readSector(3, 1, 1, 1, 0 - 256, buffer, 16), 0);
  EXPECT_EQ(reader_.readSector(3, 1, 1, 9, 0, buffer, 16), 0);
}

TEST_F(D88ReaderTest, ReadSectorDeliversTheSmallerOfDataSizeAndLength) {
  Image image;
  image.tracks[0] = {record(0, 0, 1, 0, 100, 0x11)};
  openImage(image);
  uint8_t buffer[200];
  std::fill(std::begin(buffer), std::end(buffer), 0xCC);
  EXPECT_EQ(reader_.readSector(0, 0, 0, 1, 0, buffer, 40), 40);
  EXPECT_EQ(buffer[39], 0x11);
  EXPECT_EQ(buffer[40], 0xCC);
  EXPECT_EQ(reader_.readSector(0, 0, 0, 1, 0, buffer, 200), 100);
  EXPECT_EQ(buffer[99], 0x11);
  EXPECT_EQ(buffer[100], 0xCC);
  EXPECT_EQ(reader_.readSector(0, 0, 0, 1, 0, buffer, 0), 0);
}

TEST_F(D88ReaderTest, WalkStopsOnTheRecordsOwnCount) {
  const struct {
    const char* what;
    std::vector<uint16_t> counts;  // of records 1, 2, 3
    int32_t wanted;
    int32_t result;
  } cases[] = {
      {"count 3, third record", {3, 3, 3}, 3, 16},
      {"first record says one record", {1, 3, 3}, 2, 0},
      {"second record says two records", {3, 2, 3}, 3, 0},
      {"the stop record itself still matches", {3, 2, 3}, 2, 16},
      {"count 0 on the first record", {0, 3, 3}, 1, 0},
      {"count 0 on the second record", {3, 0, 3}, 3, 0},
      {"counts too large never stop it", {9, 9, 9}, 3, 16},
  };
  for (const auto& c : cases) {
    Image image;
    image.tracks[0] = track(0, 0, 3, 0);
    for (size_t i = 0; i < 3; ++i) {
      image.tracks[0][i].data.resize(16);
      image.tracks[0][i].sectorCount = c.counts[i];
    }
    openImage(image);
    uint8_t buffer[16];
    EXPECT_EQ(reader_.readSector(0, 0, 0, c.wanted, 0, buffer, 16), c.result)
        << c.what;
  }
}

TEST_F(D88ReaderTest, DataSizeDecidesWhereTheNextRecordIs) {
  // The first record claims 128 bytes of data but holds 16, so the walk reads
  // the next header from the middle of the second record's data.
  Image image;
  image.tracks[0] = {record(0, 0, 1, 3, 16, 0), record(0, 0, 2, 3, 200, 0)};
  image.tracks[0][0].dataSize = 16 + 16 + 112;
  // The bytes at that spot form a header of ID (9, 9, 9, 9), count 2.
  Bytes& hidden = image.tracks[0][1].data;
  hidden[112] = 9;
  hidden[113] = 9;
  hidden[114] = 9;
  hidden[115] = 9;
  hidden[116] = 2;
  hidden[126] = 4;
  openImage(image);
  uint8_t buffer[4];
  EXPECT_EQ(reader_.readSector(0, 0, 0, 2, 3, buffer, 4), 0);
  EXPECT_EQ(reader_.readSector(0, 9, 9, 9, 9, buffer, 4), 4);
}

TEST_F(D88ReaderTest, TrackSlotsThatReferToNoData) {
  Image image;
  image.tracks[5] = track(0, 0, 1, 0);
  const int32_t offset = d88test::laidOutTrackOffset(image, 5);
  // Slot 6 points at the same data but beyond the image size; slot 7 holds a
  // negative offset that leads before the start of the file. Slot 8's
  // negative offset passes the signed comparison and leads back into the
  // header of the image before this one, whose zero bytes read as records of
  // sector count 0 and no data.
  image.trackOffsets[6] = offset;
  image.imageSize = offset - 1;
  image.trackOffsets[7] = -1000;
  image.trackOffsets[8] = -688;
  Image before;
  before.imageSize = 688;
  openContainer(buildContainer({before, image}));
  ASSERT_TRUE(reader_.selectImage(1));
  uint8_t buffer[16];
  for (const int32_t slot : {-1, 0, 5, 6, 7, 8, kTrackSlots}) {
    EXPECT_EQ(reader_.readSector(slot, 0, 0, 0, 0, buffer, 16), 0) << slot;
    EXPECT_EQ(reader_.readIds(slot, buffer, 16), slot == 8 ? 16 : 0) << slot;
  }
}

TEST_F(D88ReaderTest, ContainerEndingInsideATrack) {
  Image image;
  image.tracks[0] = {record(0, 0, 1, 0, 16, 0x21), record(0, 0, 2, 0, 16, 0x22)};
  const Bytes whole = buildImage(image);
  const size_t secondRecord = 688 + 32;

  // Cut inside the second record's data: the bytes that arrive are stored,
  // the rest of the destination stays as it was.
  openContainer(Bytes(whole.begin(), whole.begin() + secondRecord + 16 + 5));
  ASSERT_TRUE(reader_.selectImage(0));
  uint8_t buffer[16];
  std::fill(std::begin(buffer), std::end(buffer), 0xCC);
  EXPECT_EQ(reader_.readSector(0, 0, 0, 2, 0, buffer, 16), 5);
  EXPECT_EQ(buffer[4], 0x22);
  EXPECT_EQ(buffer[5], 0xCC);
  EXPECT_EQ(reader_.readSectors(0, 0, 0, 1, 0, buffer, 32), 0);

  // Cut inside the second record's header: the walk ends there.
  openContainer(Bytes(whole.begin(), whole.begin() + secondRecord + 10));
  ASSERT_TRUE(reader_.selectImage(0));
  EXPECT_EQ(reader_.readSector(0, 0, 0, 2, 0, buffer, 16), 0);
  EXPECT_EQ(reader_.readSector(0, 0, 0, 1, 0, buffer, 16), 16);
  EXPECT_EQ(reader_.readIds(0, buffer, 16), 4);
}

TEST_F(D88ReaderTest, ReadSectorsStepsAcrossTracks) {
  Image image;
  image.tracks[1] = track(0, 1, 5, 0x10);
  image.tracks[2] = track(1, 0, 5, 0x20);
  openImage(image);
  reader_.setSectorRange(1, 5);
  uint8_t buffer[3 * 128];
  EXPECT_EQ(reader_.readSectors(1, 0, 1, 4, 0, buffer, sizeof buffer), 384);
  EXPECT_EQ(buffer[0], 0x14);
  EXPECT_EQ(buffer[128], 0x15);
  EXPECT_EQ(buffer[256], 0x21);
}

TEST_F(D88ReaderTest, FreshReaderUsesRecordRangeOneToSixteen) {
  Image image;
  image.tracks[0] = track(0, 0, 16, 0);
  image.tracks[1] = track(0, 1, 1, 0x80);
  openImage(image);
  uint8_t buffer[2 * 128];
  EXPECT_EQ(reader_.readSectors(0, 0, 0, 16, 0, buffer, 256), 256);
  EXPECT_EQ(buffer[0], 16);
  EXPECT_EQ(buffer[128], 0x81);
}

TEST_F(D88ReaderTest, ReadSectorsLengthsAndShortSectors) {
  Image image;
  image.tracks[0] = track(0, 0, 3, 0x30);
  image.tracks[0][1].data.resize(50);  // record 2 is short
  openImage(image);
  uint8_t buffer[384];
  std::fill(std::begin(buffer), std::end(buffer), 0xCC);
  EXPECT_EQ(reader_.readSectors(0, 0, 0, 1, 0, buffer, 0), 0);
  EXPECT_EQ(buffer[0], 0xCC);
  // Only the remainder is asked of the last sector: 128 + 50 whole chunks.
  EXPECT_EQ(reader_.readSectors(0, 0, 0, 1, 0, buffer, 178), 178);
  EXPECT_EQ(buffer[177], 0x32);
  EXPECT_EQ(buffer[178], 0xCC);
  // A whole chunk from a 50-byte sector: its bytes are stored, but only the
  // first sector counts.
  EXPECT_EQ(reader_.readSectors(0, 0, 0, 1, 0, buffer, 384), 128);
  EXPECT_EQ(buffer[128 + 49], 0x32);
  EXPECT_EQ(buffer[128 + 50], 0xCC);
}

TEST_F(D88ReaderTest, ReadSectorsWithAnyLargeSizeCodeAsksForTheWholeLength) {
  Image image;
  image.tracks[0] = {record(0, 0, 1, 200, 300, 0x55)};
  openImage(image);
  uint8_t buffer[300];
  EXPECT_EQ(reader_.readSectors(0, 0, 0, 1, 200, buffer, 300), 300);
  EXPECT_EQ(reader_.readSectors(0, 0, 0, 1, -1, buffer, 300), 0);
  EXPECT_EQ(reader_.readSectors(0, 0, 0, 1, 255, buffer, 300), 0);
}

TEST_F(D88ReaderTest, ReadIdsListsTheTrack) {
  Image image;
  image.tracks[0] = {record(1, 2, 3, 4, 10, 0), record(5, 6, 7, 8, 0, 0),
                     record(9, 10, 11, 12, 3, 0)};
  openImage(image);
  uint8_t ids[16] = {};
  EXPECT_EQ(reader_.readIds(0, ids, 16), 12);
  const uint8_t expected[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(Bytes(ids, ids + 12), Bytes(expected, expected + 12));
  // At most length / 4 IDs, whatever the remainder.
  EXPECT_EQ(reader_.readIds(0, ids, 7), 4);
  EXPECT_EQ(reader_.readIds(0, ids, 3), 0);
}

TEST_F(D88ReaderTest, ReadIdsIsNotStoppedByAZeroCount) {
  Image image;
  image.tracks[0] = track(0, 0, 4, 0);
  for (SectorRecord& r : image.tracks[0]) r.sectorCount = 0;
  openImage(image);
  uint8_t buffer[128];
  EXPECT_EQ(reader_.readSector(0, 0, 0, 1, 0, buffer, 128), 0);
  uint8_t ids[12];
  EXPECT_EQ(reader_.readIds(0, ids, 12), 12);
  EXPECT_EQ(ids[10], 3);
  // With room for more than the track holds, it runs to the end of the file.
  uint8_t more[40];
  EXPECT_EQ(reader_.readIds(0, more, 40), 16);
}

}  // namespace
}  // namespace d88
