// The archive reader's bounds: a member in memory, one in a temporary file,
// and one past the largest, found by its header or by its bytes.
#include "tool/archive_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/archive_builder.h"
#include "testing/d88_builder.h"
#include "testing/temp_dir.h"

namespace d88unpack {
namespace {

using d88test::Bytes;

// `size` bytes of a pattern no two members share.
Bytes pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed);
  return bytes;
}

TEST(ArchiveReaderTest, HoldsMembersWithinItsBounds) {
  d88test::TempDir root;
  ArchiveReader::Limits limits;
  limits.inMemory = 1000;
  limits.largest = 5000;
  const Bytes small = pattern(800, 1);
  const Bytes spilled = pattern(4000, 2);
  const Bytes over = pattern(6000, 3);
  d88test::ArchiveMember declared{"declared", over};
  const std::string tar = root.file("a.tar");
  d88test::writeFile(tar, d88test::buildTar({{"small", small}, {"spilled", spilled},
                                             declared, {"empty", {}}, {"last", small}}));
  ArchiveReader reader(limits);
  ASSERT_TRUE(reader.open(tar.c_str()));
  const struct {
    const char* name;
    ArchiveReader::Data data;
    const Bytes* bytes;
  } expected[] = {
      {"small", ArchiveReader::Data::kRead, &small},
      {"spilled", ArchiveReader::Data::kRead, &spilled},
      {"declared", ArchiveReader::Data::kTooLarge, nullptr},
      {"empty", ArchiveReader::Data::kRead, nullptr},
      {"last", ArchiveReader::Data::kRead, &small},
  };
  for (const auto& e : expected) {
    ArchiveReader::Member member;
    ASSERT_EQ(reader.next(&member), ArchiveReader::Next::kMember) << e.name;
    EXPECT_EQ(member.path, e.name);
    EXPECT_TRUE(member.regular);
    std::FILE* stream = nullptr;
    int64_t size = -1;
    EXPECT_EQ(reader.read(member, &stream, &size), e.data) << e.name;
    if (e.bytes == nullptr) {
      EXPECT_EQ(stream, nullptr) << e.name;
      continue;
    }
    ASSERT_NE(stream, nullptr) << e.name;
    EXPECT_EQ(size, static_cast<int64_t>(e.bytes->size()));
    Bytes read(e.bytes->size() + 1);
    EXPECT_EQ(std::fread(read.data(), 1, read.size(), stream), e.bytes->size()) << e.name;
    read.pop_back();
    EXPECT_EQ(read, *e.bytes) << e.name;
    std::fclose(stream);
  }
  ArchiveReader::Member member;
  EXPECT_EQ(reader.next(&member), ArchiveReader::Next::kEnd);

  // A compressed file declares no size: its bytes are counted as they come.
  const std::string gz = root.file("over.gz");
  d88test::writeFile(gz, d88test::gzipped(over));
  ArchiveReader bare(limits);
  ASSERT_TRUE(bare.open(gz.c_str()));
  ASSERT_EQ(bare.next(&member), ArchiveReader::Next::kMember);
  EXPECT_TRUE(member.bare);
  std::FILE* stream = nullptr;
  int64_t size = 0;
  EXPECT_EQ(bare.read(member, &stream, &size), ArchiveReader::Data::kTooLarge);
  EXPECT_EQ(stream, nullptr);
  // Its rest is not decompressed: there is nothing after it.
  EXPECT_EQ(bare.next(&member), ArchiveReader::Next::kEnd);

  // No file is an archive for being a bare file, nor for its leading zeros.
  const std::string plain = root.file("plain");
  for (const Bytes& bytes : {over, Bytes(2048, 0)}) {
    d88test::writeFile(plain, bytes);
    ArchiveReader none(limits);
    EXPECT_FALSE(none.open(plain.c_str()));
  }
}

}  // namespace
}  // namespace d88unpack
