// The record index behind D88Reader's walks: results must be exactly those of
// walking the records afresh, which the reference reader does.
#include "record_index.h"

#include <gtest/gtest.h>

#include <random>

#include "d88/d88_reader.h"
#include "testing/d88_builder.h"
#include "testing/reference_reader.h"
#include "testing/temp_dir.h"

namespace d88 {
namespace {

using d88test::Bytes;
using d88test::ReferenceReader;

// A raw sector record.
void appendRecord(Bytes& bytes, uint8_t c, uint8_t h, uint8_t r, uint8_t n,
                  uint16_t count, uint16_t dataSize, size_t dataBytes,
                  uint8_t fill) {
  const size_t at = bytes.size();
  bytes.resize(at + 16 + dataBytes, fill);
  bytes[at] = c;
  bytes[at + 1] = h;
  bytes[at + 2] = r;
  bytes[at + 3] = n;
  d88test::putLe16(bytes, at + 4, count);
  std::fill(bytes.begin() + static_cast<long>(at + 6),
            bytes.begin() + static_cast<long>(at + 14), 0);
  d88test::putLe16(bytes, at + 14, dataSize);
}

// An image header whose track table is `offsets` and whose image size is
// `imageSize`.
Bytes header(const std::vector<std::pair<int, int32_t>>& offsets,
             int32_t imageSize) {
  Bytes bytes(688, 0);
  d88test::putLe32(bytes, 0x1C, static_cast<uint32_t>(imageSize));
  for (const auto& [slot, offset] : offsets) {
    d88test::putLe32(bytes, 0x20 + 4 * static_cast<size_t>(slot),
                     static_cast<uint32_t>(offset));
  }
  return bytes;
}

class RecordIndexTest : public ::testing::Test {
 protected:
  // Opens `bytes` in both the reader and the reference.
  void open(const Bytes& bytes) {
    d88test::writeFile(path_, bytes);
    bytes_ = bytes;
    ASSERT_TRUE(reader_.open(path_.c_str()));
    reference_ = std::make_unique<ReferenceReader>(bytes);
    ASSERT_EQ(reader_.imageCount(), reference_->imageCount());
  }
  void select(int32_t index) {
    EXPECT_EQ(reader_.selectImage(index), reference_->selectImage(index));
  }
  void setSectorRange(int32_t first, int32_t last) {
    reader_.setSectorRange(first, last);
    reference_->setSectorRange(first, last);
  }
  // Compares one readSector, readSectors or readIds call, result and
  // destination bytes.
  void expectSameSector(int32_t track, int32_t c, int32_t h, int32_t r,
                        int32_t n, int32_t length) {
    Bytes got(static_cast<size_t>(length), 0xCC), want = got;
    EXPECT_EQ(reader_.readSector(track, c, h, r, n, got.data(), length),
              reference_->readSector(track, c, h, r, n, want.data(), length))
        << "readSector " << track << " " << c << " " << h << " " << r << " " << n;
    EXPECT_EQ(got, want);
  }
  void expectSameSectors(int32_t track, int32_t c, int32_t h, int32_t r,
                         int32_t n, int32_t length) {
    Bytes got(static_cast<size_t>(length), 0xCC), want = got;
    EXPECT_EQ(reader_.readSectors(track, c, h, r, n, got.data(), length),
              reference_->readSectors(track, c, h, r, n, want.data(), length))
        << "readSectors " << track << " " << r;
    EXPECT_EQ(got, want);
  }
  void expectSameIds(int32_t track, int32_t length) {
    Bytes got(static_cast<size_t>(length), 0xCC), want = got;
    EXPECT_EQ(reader_.readIds(track, got.data(), length),
              reference_->readIds(track, want.data(), length))
        << "readIds " << track;
    EXPECT_EQ(got, want);
  }

  // Compares one readRecordsWithin call, and readRecordHeaders with the data
  // of the same records, with walking the records afresh.
  void expectSameRecords(int32_t track, int64_t span, int32_t most) {
    SCOPED_TRACE("records of track " + std::to_string(track) + " within " +
                 std::to_string(span));
    bool wantPast = false;
    const std::vector<ReferenceReader::Walked> want =
        reference_->recordsWithin(track, span, most, &wantPast);
    std::vector<RecordHeader> headers(static_cast<size_t>(most));
    std::vector<int64_t> positions(static_cast<size_t>(most));
    bool past = !wantPast;
    const int32_t count =
        reader_.readRecordsWithin(track, span, headers.data(), positions.data(), most, &past);
    ASSERT_EQ(count, static_cast<int32_t>(want.size()));
    EXPECT_EQ(past, wantPast);
    Bytes wantData;
    for (int32_t k = 0; k < count; ++k) {
      const RecordHeader& got = headers[static_cast<size_t>(k)];
      const Bytes& raw = want[static_cast<size_t>(k)].header;
      const Bytes gotRaw = {got.c, got.h, got.r, got.n,
                            static_cast<uint8_t>(got.sectorCount),
                            static_cast<uint8_t>(got.sectorCount >> 8), got.density,
                            got.deleted, got.status};
      EXPECT_EQ(gotRaw, Bytes(raw.begin(), raw.begin() + 9)) << k;
      EXPECT_EQ(got.dataSize, raw[14] | raw[15] << 8) << k;
      const int64_t at = want[static_cast<size_t>(k)].dataPosition;
      EXPECT_EQ(positions[static_cast<size_t>(k)], at) << k;
      const int64_t held = std::clamp<int64_t>(static_cast<int64_t>(bytes_.size()) - at, 0,
                                               got.dataSize);
      EXPECT_EQ(got.dataAvailable, held) << k;
      wantData.insert(wantData.end(), bytes_.begin() + at, bytes_.begin() + at + held);
    }
    if (span != INT64_MAX) return;
    std::vector<RecordHeader> withData(static_cast<size_t>(most));
    Bytes data;
    EXPECT_EQ(reader_.readRecordHeaders(track, withData.data(), most, &data), count);
    EXPECT_EQ(data, wantData);
  }

  d88test::TempDir dir_;
  const std::string path_ = dir_.file("disk.d88");
  D88Reader reader_;
  std::unique_ptr<ReferenceReader> reference_;
  Bytes bytes_;
};

TEST_F(RecordIndexTest, WalkEndsAfter65535Records) {
  // Counts chosen so that the stop rule never fires: record i says it is one
  // of i records (record 0 says 2). Record 65534, R = 1, is the last a walk
  // looks at; record 65535, R = 2, is one too far.
  constexpr int kRecords = 70000;
  Bytes bytes = header({{0, 688}}, 688 + 16 * kRecords + 8);
  for (int i = 0; i < kRecords; ++i) {
    const uint16_t count =
        i == 0 ? 2 : static_cast<uint16_t>(std::min(i, 65535));
    const bool target = i == 65534 || i == 65535;
    appendRecord(bytes, 0, 0, target ? static_cast<uint8_t>(i - 65533) : 0, 0,
                 count, target ? 4 : 0, target ? 4 : 0, 0x5A);
  }
  open(bytes);
  select(0);
  uint8_t buffer[4];
  EXPECT_EQ(reader_.readSector(0, 0, 0, 1, 0, buffer, 4), 4);
  EXPECT_EQ(reader_.readSector(0, 0, 0, 2, 0, buffer, 4), 0);
  Bytes ids(4 * kRecords);
  EXPECT_EQ(reader_.readIds(0, ids.data(), static_cast<int32_t>(ids.size())),
            4 * 65535);
  expectSameSector(0, 0, 0, 1, 0, 4);
  expectSameSector(0, 0, 0, 2, 0, 4);
  expectSameIds(0, 4 * kRecords);
}

// Containers meant to trip up an index: tracks that share records, start in
// the middle of each other or out of step with each other, chains that merge,
// zero counts, stop rules firing late, data sizes that lie, truncation.
Bytes randomContainer(std::mt19937& random) {
  const auto pick = [&](uint32_t n) { return random() % n; };
  const int images = 1 + static_cast<int>(pick(3));
  Bytes bytes;
  for (int image = 0; image < images; ++image) {
    const size_t imageStart = bytes.size();
    bytes.resize(imageStart + 688, 0);
    // One pool of records that every track of the image points into.
    std::vector<size_t> recordStarts;
    const int records = pick(8) == 0 ? 2000 + static_cast<int>(pick(3000))
                                     : 1 + static_cast<int>(pick(60));
    for (int i = 0; i < records; ++i) {
      recordStarts.push_back(bytes.size() - imageStart);
      static const uint16_t kCounts[] = {0, 1, 2, 3, 5, 8, 40, 1000, 65535};
      const uint16_t count = pick(4) == 0
                                 ? static_cast<uint16_t>(pick(65536))
                                 : kCounts[pick(9)];
      const size_t dataBytes = pick(40);
      const uint16_t dataSize = pick(6) == 0
                                    ? static_cast<uint16_t>(pick(80))
                                    : static_cast<uint16_t>(dataBytes);
      appendRecord(bytes, static_cast<uint8_t>(pick(2)),
                   static_cast<uint8_t>(pick(2)),
                   static_cast<uint8_t>(pick(4)), static_cast<uint8_t>(pick(2)),
                   count, dataSize, dataBytes,
                   static_cast<uint8_t>(pick(256)));
    }
    const size_t imageSize = bytes.size() - imageStart;
    for (int slot = 0; slot < 12; ++slot) {
      int64_t offset = static_cast<int64_t>(recordStarts[pick(static_cast<uint32_t>(recordStarts.size()))]);
      if (pick(5) == 0) offset += pick(16);              // out of step
      if (pick(10) == 0) offset = -static_cast<int64_t>(pick(2000));
      if (pick(10) == 0) offset = static_cast<int64_t>(imageSize + pick(100));
      d88test::putLe32(bytes, imageStart + 0x20 + 4 * static_cast<size_t>(slot),
                       static_cast<uint32_t>(static_cast<int32_t>(offset)));
    }
    d88test::putLe32(bytes, imageStart + 0x1C,
                     static_cast<uint32_t>(pick(8) == 0 ? 0 : imageSize));
  }
  if (pick(4) == 0) bytes.resize(bytes.size() - pick(static_cast<uint32_t>(bytes.size() / 4)));
  return bytes;
}

TEST_F(RecordIndexTest, AgreesWithWalkingAfresh) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    open(randomContainer(random));
    setSectorRange(static_cast<int32_t>(random() % 3), 3);
    for (int32_t image = 0; image < reader_.imageCount(); ++image) {
      select(image);
      for (int32_t track = 0; track < 13; ++track) {
        for (int32_t r = 0; r < 4; ++r) {
          expectSameSector(track, 0, r % 2, r, 0, 40);
          expectSameSector(track, 1, 1, r, 1, 12);
        }
        expectSameSectors(track, 0, 0, 1, 0, 300);
        expectSameSectors(track, 1, 0, 0, 1, 700);
        expectSameIds(track, 4 * 70);
        expectSameIds(track, 4 * 5000);
        expectSameRecords(track, INT64_MAX, 5000);
        expectSameRecords(track, static_cast<int64_t>(random() % 3000), 70);
      }
      if (HasFailure()) return;
    }
  }
}

TEST_F(RecordIndexTest, IndexBeyondItsBudgetStillAgrees) {
  // Three long runs of empty records, each reached by four track slots
  // 60,000 records apart: the walks together pass more records than the
  // index keeps, so it is dropped and begun anew between walks.
  constexpr int kRun = 250000;
  constexpr int kStride = 60000;
  constexpr int kFound = 200000;  // the one record of R 7 in each run
  Bytes bytes = header({}, 0);
  std::vector<std::pair<int, int32_t>> offsets;
  for (int run = 0; run < 3; ++run) {
    for (int part = 0; part < 4; ++part) {
      offsets.push_back({4 * run + part,
                         static_cast<int32_t>(bytes.size() + 16 * kStride * part)});
    }
    for (int i = 0; i < kRun; ++i) {
      appendRecord(bytes, static_cast<uint8_t>(run), 0,
                   static_cast<uint8_t>(i == kFound ? 7 : 0), 3, 65535, 0, 0, 0);
    }
  }
  const Bytes head = header(offsets, static_cast<int32_t>(bytes.size()));
  std::copy(head.begin(), head.end(), bytes.begin());
  open(bytes);
  select(0);
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [slot, offset] : offsets) {
      const int32_t run = slot / 4;
      expectSameSector(slot, run, 0, 7, 3, 8);
      expectSameSector(slot, run, 0, 1, 3, 8);
      expectSameIds(slot, 4 * 100);
    }
  }
  // The same walks straight on an index show that the budget was passed.
  std::FILE* const stream = std::fopen(path_.c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  FileWindow window;
  window.reset(stream);
  RecordIndex index;
  index.reset(&window);
  RecordIndex::Sector sector;
  for (const auto& [slot, offset] : offsets) {
    const uint32_t run = static_cast<uint32_t>(slot / 4);
    EXPECT_EQ(index.findSector(offset, run | 7u << 16 | 3u << 24, INT64_MAX, &sector),
              slot % 4 == 3)
        << slot;
    EXPECT_FALSE(index.findSector(offset, run | 1u << 16 | 3u << 24, INT64_MAX, &sector));
  }
  EXPECT_GT(index.drops(), 0u);
  std::fclose(stream);
}

}  // namespace
}  // namespace d88
