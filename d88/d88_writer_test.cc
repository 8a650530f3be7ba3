/*
 * Checks the writer from three sides: images read back through D88Reader, exact bytes at fixed
 * offsets, and calls that must be refused. An in-memory sink collects the output, and the helpers
 * derive the track sizes and data bytes from plain lists of records. Both the writing side and the
 * expectations take data from the same helper, so the contents need not be stored anywhere.
 */
#include "d88/d88_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "d88/d88_reader.h"
#include "testing/d88_builder.h"
#include "testing/temp_dir.h"

namespace {

using d88::RecordHeader;
using d88test::Bytes;

class BytesSink : public d88::ByteSink {
 public:
  bool write(const uint8_t* bytes, size_t size) override {
    // A negative limit means no limit. A refused write stores nothing, so bytes_ holds whole
    // accepted writes only.
    if (refuseAfter >= 0 && bytes_.size() + size > static_cast<size_t>(refuseAfter)) return false;
    bytes_.insert(bytes_.end(), bytes, bytes + size);
    return true;
  }
  Bytes bytes_;
  int64_t refuseAfter = -1;
};

RecordHeader record(uint8_t c, uint8_t h, uint8_t r, uint8_t n, uint16_t count,
                    uint16_t dataSize) {
  RecordHeader header;
  header.c = c;
  header.h = h;
  header.r = r;
  header.n = n;
  header.sectorCount = count;
  header.dataSize = dataSize;
  return header;
}

// The records one slot is to hold. Lists of tracks must be in ascending slot order, because the
// writer takes each record for its next unfilled slot.
struct Track {
  int32_t slot;
  std::vector<RecordHeader> records;
};

// Data of a record: its R repeated, told apart from every other record's.
Bytes dataOf(const RecordHeader& header, size_t k) {
  // Adding the index separates records that share an R: R 1 gives 7 at index 0 but 10 at index 3.
  return Bytes(header.dataSize, static_cast<uint8_t>(header.r * 7 + k));
}

// Sums the sizes first, since beginImage needs them before any record is written. A failed ASSERT
// leaves only this helper, not the test that called it.
void writeImage(d88::D88Writer& writer, const d88::ImageFields& fields,
                const std::vector<Track>& tracks) {
  d88::TrackSizes sizes{};
  for (const Track& track : tracks) {
    auto& size = sizes[static_cast<size_t>(track.slot)];
    size.records = static_cast<int32_t>(track.records.size());
    for (const RecordHeader& header : track.records) size.dataBytes += header.dataSize;
  }
  ASSERT_TRUE(writer.beginImage(fields, sizes));
  for (const Track& track : tracks) {
    for (size_t k = 0; k < track.records.size(); ++k) {
      const Bytes data = dataOf(track.records[k], k);
      ASSERT_TRUE(writer.writeRecord(track.records[k], data.data()));
    }
  }
  ASSERT_TRUE(writer.endImage());
}

d88::ImageFields fields(const std::string& name, uint8_t protect, uint8_t media) {
  d88::ImageFields f;
  // A name longer than the field is cut, and no terminating zero is added.
  std::memcpy(f.name.data(), name.data(), std::min(name.size(), f.name.size()));
  f.writeProtect = protect;
  f.mediaType = media;
  return f;
}

// Every oddity the reader reports, each kept: a duplicate ID, a foreign C/H,
// records out of order, short data, a deleted mark, a status, a sector
// count that disagrees with the track, a record of no data.
std::vector<Track> oddTracks() {
  RecordHeader deleted = record(0, 0, 3, 1, 4, 256);
  deleted.deleted = 0x10;
  deleted.density = 0x40;
  RecordHeader failed = record(0, 0, 2, 1, 4, 256);
  failed.status = 0xB0;
  return {
      {0, {record(0, 0, 1, 1, 4, 256), deleted, failed, record(0, 0, 1, 1, 4, 256)}},
      {3, {record(7, 0, 9, 1, 9, 100), record(1, 1, 1, 2, 2, 0)}},
      {163, {record(81, 1, 1, 6, 1, 8192)}},
  };
}

// Two images go through one writer, which also shows that its cursor starts afresh after endImage
// and that the reader finds the second image where the first one ends.
TEST(D88WriterTest, WhatItWritesReadsBackRecordForRecord) {
  BytesSink sink;
  d88::D88Writer writer(sink);
  const std::vector<Track> odd = oddTracks();
  writeImage(writer, fields("ODD", d88::kWriteProtected, 0x30), odd);
  writeImage(writer, fields("SECOND", 0, d88::kMedia2HD), {{1, {record(0, 1, 1, 3, 1, 1024)}}});
  EXPECT_EQ(writer.imagesWritten(), 2);

  const d88test::TempDir dir;
  d88test::writeFile(dir.file("a.d88"), sink.bytes_);
  d88::D88Reader reader;
  ASSERT_TRUE(reader.open(dir.file("a.d88").c_str()));
  ASSERT_EQ(reader.imageCount(), 2);
  ASSERT_TRUE(reader.selectImage(0));
  EXPECT_STREQ(reader.imageName(), "ODD");
  // Compared with the literal byte rather than kWriteProtected, so a changed constant would fail
  // here.
  EXPECT_EQ(reader.writeProtect(), 0x10);
  EXPECT_EQ(reader.mediaType(), 0x30);
  EXPECT_EQ(reader.bytesLacking(), 0);
  for (int32_t slot = 0; slot < d88::kTrackSlots; ++slot) {
    // Room for 16 is ample: the longest of the odd tracks has four records.
    std::vector<RecordHeader> headers(16);
    std::vector<uint8_t> data;
    const int32_t got = reader.readRecordHeaders(slot, headers.data(), 16, &data);
    const Track* track = nullptr;
    for (const Track& t : odd) {
      if (t.slot == slot) track = &t;
    }
    if (track == nullptr) {
      EXPECT_EQ(got, 0) << slot;
      // A slot without records and without the empty mark keeps a zero table entry.
      EXPECT_EQ(reader.trackOffset(slot), 0) << slot;
      continue;
    }
    ASSERT_EQ(got, static_cast<int32_t>(track->records.size())) << slot;
    Bytes expected;
    for (size_t k = 0; k < track->records.size(); ++k) {
      const RecordHeader& want = track->records[k];
      const RecordHeader& have = headers[k];
      EXPECT_EQ(have.id(), want.id()) << slot << " " << k;
      EXPECT_EQ(have.sectorCount, want.sectorCount);
      EXPECT_EQ(have.density, want.density);
      EXPECT_EQ(have.deleted, want.deleted);
      EXPECT_EQ(have.status, want.status);
      EXPECT_EQ(have.dataSize, want.dataSize);
      // The wanted header never has dataAvailable set, so the written data size stands in for it:
      // all of a record's bytes must be present.
      EXPECT_EQ(have.dataAvailable, want.dataSize);
      const Bytes part = dataOf(want, k);
      expected.insert(expected.end(), part.begin(), part.end());
    }
    // The reader appends the data of a track's records in order, so one comparison covers them
    // all. The record of no data adds nothing.
    EXPECT_EQ(Bytes(data.begin(), data.end()), expected) << slot;
  }
  ASSERT_TRUE(reader.selectImage(1));
  EXPECT_STREQ(reader.imageName(), "SECOND");
  EXPECT_EQ(reader.mediaType(), 0x20);
  EXPECT_EQ(reader.writeProtect(), 0);
}

TEST(D88WriterTest, HeaderFieldsAreByteExact) {
  BytesSink sink;
  d88::D88Writer writer(sink);
  // A name field of 17 bytes as copied, bytes after its zero included.
  d88::ImageFields f = fields(std::string("ABCDEFGHIJKLMNOP", 16), 0, d88::kMedia2DD);
  f.name[16] = 0x5A;
  writeImage(writer, f,
             {{2, {record(1, 0, 1, 0, 1, 128)}}, {4, {record(2, 0, 1, 0, 2, 128), record(2, 0, 2, 0, 2, 64)}}});
  const Bytes& b = sink.bytes_;
  // Header and track table, then three records of 16 header bytes each plus their data: 1,056
  // bytes.
  const size_t size = 688 + 16 + 128 + 16 + 128 + 16 + 64;
  ASSERT_EQ(b.size(), size);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 16), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(b[16], 0x5A);
  // The nine bytes between the name field and the write-protect byte stay zero.
  for (size_t i = 0x11; i < 0x1A; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(b[0x1A], 0x00);
  EXPECT_EQ(b[0x1B], 0x10);
  EXPECT_EQ(d88::readLe32(&b[0x1C]), static_cast<int32_t>(size));
  for (int32_t slot = 0; slot < d88::kTrackSlots; ++slot) {
    const int32_t offset = d88::readLe32(&b[static_cast<size_t>(0x20 + 4 * slot)]);
    // Slot 2 starts right after the header and takes 16 + 128 = 144 bytes, so slot 4 starts at
    // 832. The unused slot 3 between them takes no space.
    EXPECT_EQ(offset, slot == 2 ? 688 : slot == 4 ? 688 + 144 : 0) << slot;
  }
  // The record header: C H R N, the sector count, density, mark, status,
  // reserved zeros, the data size.
  const Bytes second(b.begin() + 688 + 144, b.begin() + 688 + 160);
  // Two-byte fields are stored low byte first: the sector count 2 as 2, 0 and the data size 128 as
  // 128, 0.
  EXPECT_EQ(second, (Bytes{2, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 0}));

  // A track of no records kept as one: its offset is the image's end.
  BytesSink emptySink;
  d88::D88Writer withEmpty(emptySink);
  d88::TrackSizes tracks{};
  tracks[0] = {1, 128};
  // The writer's cursor passes this slot by itself, so the image can end after the single record
  // of slot 0.
  tracks[5].empty = true;
  ASSERT_TRUE(withEmpty.beginImage(d88::ImageFields{}, tracks));
  ASSERT_TRUE(withEmpty.writeRecord(record(0, 0, 1, 0, 1, 128), Bytes(128).data()));
  ASSERT_TRUE(withEmpty.endImage());
  EXPECT_EQ(d88::readLe32(&emptySink.bytes_[0x20 + 4 * 5]), 688 + 16 + 128);
}

// Each case has a writer of its own, because one failure makes a writer refuse everything after
// it.
TEST(D88WriterTest, RefusesWhatWouldNotMakeAWholeContainer) {
  const d88::ImageFields f;
  d88::TrackSizes one{};
  one[0] = {1, 256};
  const Bytes data(256, 0);
  {
    // A record's data beyond what its slot was given.
    BytesSink sink;
    d88::D88Writer writer(sink);
    ASSERT_TRUE(writer.beginImage(f, one));
    EXPECT_FALSE(writer.writeRecord(record(0, 0, 1, 1, 1, 257), Bytes(257).data()));
    EXPECT_TRUE(writer.failed());
    EXPECT_FALSE(writer.endImage());
  }
  {
    // A slot's last record short of its data bytes; an image ended early.
    BytesSink sink;
    d88::D88Writer writer(sink);
    d88::TrackSizes two = one;
    // Slot 1 is given two records that are never written, which leaves the second writer's image
    // unfinished.
    two[1] = {2, 10};
    ASSERT_TRUE(writer.beginImage(f, two));
    // The 128 bytes fit within the slot's 256, so the record is sent. The refusal comes
    // afterwards, as the slot's only record leaves its data short.
    EXPECT_FALSE(writer.writeRecord(record(0, 0, 1, 1, 1, 128), data.data()));
    BytesSink sink2;
    d88::D88Writer early(sink2);
    ASSERT_TRUE(early.beginImage(f, two));
    ASSERT_TRUE(early.writeRecord(record(0, 0, 1, 1, 1, 256), data.data()));
    EXPECT_FALSE(early.endImage());
  }
  {
    // More records than given, and an image begun inside another.
    BytesSink sink;
    d88::D88Writer writer(sink);
    ASSERT_TRUE(writer.beginImage(f, one));
    EXPECT_FALSE(writer.beginImage(f, one));
  }
  {
    BytesSink sink;
    d88::D88Writer writer(sink);
    ASSERT_TRUE(writer.beginImage(f, one));
    ASSERT_TRUE(writer.writeRecord(record(0, 0, 1, 1, 1, 256), data.data()));
    // A null pointer is allowed with a data size of 0, so the refusal comes from the cursor, which
    // is past the last slot.
    EXPECT_FALSE(writer.writeRecord(record(0, 0, 2, 1, 1, 0), nullptr));
  }
  {
    // The 65th image; the sink's refusal.
    BytesSink sink;
    d88::D88Writer writer(sink);
    for (int i = 0; i < d88::kMaxImages; ++i) {
      // With no records in any slot the image is complete as soon as its header is sent.
      ASSERT_TRUE(writer.beginImage(f, d88::TrackSizes{}));
      ASSERT_TRUE(writer.endImage());
    }
    EXPECT_FALSE(writer.beginImage(f, d88::TrackSizes{}));
    BytesSink refusing;
    // The 688-byte image header fits, but the 16-byte record header would bring the total to 704,
    // so the failure falls in writeRecord.
    refusing.refuseAfter = 700;
    d88::D88Writer failing(refusing);
    ASSERT_TRUE(failing.beginImage(f, one));
    EXPECT_FALSE(failing.writeRecord(record(0, 0, 1, 1, 1, 256), data.data()));
  }
  // Sizes no image-size field holds, and counts past a record header's.
  d88::TrackSizes huge{};
  // Each slot is within its own limits, but one alone holds 4,294,836,225 data bytes, more than a
  // signed 32-bit size can. The LL suffix keeps the product from overflowing an int.
  for (auto& track : huge) track = {65535, 65535LL * 65535};
  EXPECT_EQ(d88::imageBytes(huge), -1);
  d88::TrackSizes many{};
  // One record more than a slot may have.
  many[0] = {65536, 0};
  EXPECT_EQ(d88::imageBytes(many), -1);
  // One byte more than a single record can hold.
  many[0] = {1, 65536};
  EXPECT_EQ(d88::imageBytes(many), -1);
  EXPECT_EQ(d88::imageBytes(d88::TrackSizes{}), 688);
}

}  // namespace
