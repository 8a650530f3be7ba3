// N88-BASIC disks: the entries, bytes and damage a volume gives, and the
// tool's every mode on one disk.
#include "fs/n88/n88_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <utility>

#include "testing/d88_builder.h"
#include "testing/n88_disk.h"
#include "testing/formatted.h"
#include "testing/run_tool.h"
#include "testing/temp_dir.h"
#include "testing/volume_loading.h"
#include "tool/messages.h"

namespace d88fs {
namespace n88 {
namespace {

using d88test::text;

using d88test::Bytes;
using d88test::N88Disk;
using d88test::n88Entry;

// Takes `a` by value, so the caller's bytes stay as they were and can be reused in several cases.
Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 10 PRINT "hi", as the PC-8801 saves it (links are offsets + 1), then the
// bytes an older file left in the record.
const Bytes kProgram = {0x0C, 0x00, 0x0A, 0x00, 0x91, 0x22, 'h', 'i', 0x22, 0x00, 0x00, 0x00};

using N88Test = d88test::VolumeTest<N88FileSystem>;

// Each kind of file and each damage, one disk each: what a run writes, its
// size in records, and whether it is broken.
TEST_F(N88Test, FilesAndDamage) {
  // Follows the real content in the same record. It must not show up in the expected bytes of a
  // file with an end mark.
  const Bytes stale = text("old text of an older file");
  const Bytes program = concat(kProgram, stale);
  const Bytes text1A = concat(text("10 PRINT\r\n\x1A"), stale);
  Bytes absolute = kProgram;
  absolute[0] = 0x0B;  // the next line at 0x800B: offset 10, base 0x8001
  absolute[1] = 0x80;
  // In the case of broken links, the two bytes put in front make the first link 1 and end the
  // first line at offset 6, so the base is 1 - 6 = -5. The link read at 6 is 0x2291, or 8849,
  // which leads to offset 8854, far past the 256 bytes. The file then comes back whole: 2 + 12 +
  // 25 = 39 bytes and the zeros that fill the record.
  const struct {
    const char* what;
    uint8_t attribute;
    Bytes content;
    std::vector<int> clusters;
    std::vector<std::pair<int, uint8_t>> fat;  // set after storing
    Bytes expected;
    int64_t size;
    bool broken;
  } cases[] = {
      {"tokenized BASIC, base 1", 0x80, program, {20}, {}, kProgram, 256, false},
      {"tokenized BASIC, absolute links", 0x80, concat(absolute, stale), {20}, {}, absolute, 256,
       false},
      {"tokenized BASIC whose links break", 0x80, concat(Bytes({0x01, 0x00}), program), {20}, {},
       concat(concat(Bytes({0x01, 0x00}), program), Bytes(256 - 39, 0)), 256, true},
      {"ASCII up to its 0x1A", 0x00, text1A, {20}, {}, text("10 PRINT\r\n"), 256, false},
      {"binary, whole records", 0x01, text("bin"), {20}, {},
       concat(text("bin"), Bytes(253, 0)), 256, false},
      {"fragmented, a last cluster filled", 0x01, Bytes(3 * 2048, 0x42), {30, 12, 50}, {},
       Bytes(3 * 2048, 0x42), 3 * 2048, false},
      {"a loop", 0x01, Bytes(2 * 2048, 0x43), {20, 21}, {{21, 20}}, Bytes(2 * 2048, 0x43),
       2 * 2048, true},
      {"a chain into a free cluster", 0x01, Bytes(2 * 2048, 0x44), {20, 21}, {{21, 0xFF}},
       Bytes(2048, 0x44), 2048, true},
      {"a chain into the reserved track", 0x01, Bytes(2048, 0x45), {20}, {{20, 74}},
       Bytes(2048, 0x45), 2048, true},
  };
  // A new disk for each case keeps one case's FAT changes out of the next.
  for (const auto& c : cases) {
    N88Disk disk;
    disk.storeFile(c.clusters, c.content);
    // Overrides links after the file is stored. Pointing 21 back to 20 makes the loop, whose two
    // clusters are still delivered once. Marking 21 as free drops its bytes, because a free
    // cluster contributes no records, and 2048 remain.
    for (const auto& [cluster, value] : c.fat) disk.setFat(cluster, value);
    disk.setEntry(0, n88Entry("F", "", c.attribute, static_cast<uint8_t>(c.clusters[0])));
    const Volume* const volume = load(disk.image());
    ASSERT_NE(volume, nullptr) << c.what;
    std::vector<Entry> entries;
    volume->entries(nullptr, &entries);
    ASSERT_EQ(entries.size(), 1u) << c.what;
    const auto [bytes, broken] = bytesOf(*volume, entries[0]);
    EXPECT_EQ(bytes, c.expected) << c.what;
    EXPECT_EQ(broken, c.broken) << c.what;
    // The size follows the chain and not the cut, so a program of 12 bytes still has 256 here.
    EXPECT_EQ(entries[0].size, c.size) << c.what;
    // Holds for broken files too: their length is that of the bytes that could be gathered.
    EXPECT_EQ(entries[0].length, static_cast<int64_t>(c.expected.size())) << c.what;
  }
}

TEST_F(N88Test, EntriesCopiesAndTheDisk) {
  N88Disk disk;
  disk.addFile("PROG", "BAS", 0x80, kProgram);
  // 0x51 is 0x40 + 0x10 + 0x01. The letters come out as B W R because decodeEntry() adds verify
  // before protection.
  disk.addFile("DATA", "", 0x51, text("d"));  // binary, write-protected, verify
  disk.setEntry(2, n88Entry("GONE", "", 0x00, 30));
  // Replaces the live entry just set. A first byte of 0x00 is skipped, unlike 0xFF, so the entries
  // after it must still be listed.
  disk.setEntry(2, Bytes(16, 0x00));  // deleted
  disk.addFile("NOTE", "TXT", 0x00, text("n\x1A"));
  // Fills slots 4 to 191, leaving no 0xFF to end the directory: entries() has to stop by its
  // count. These files all start at cluster 10, which is accepted because nothing here checks for
  // shared clusters.
  for (int k = 4; k < 192; ++k) disk.setEntry(k, n88Entry("F" + std::to_string(k), "", 0x01, 10));
  // Logical records count from 0, so 37 * 16 + 12 is record 13 of the system track, the ID record.
  disk.writeRecords(37 * 16 + 12, Bytes({0x5A}));  // the disk attribute
  // Cluster 100 lies within the 160 bytes compared, so this copy is reported; the changes at 0xA0
  // below lie just past them and must not be.
  disk.setFatCopy(2, 100, 0xC1);                     // the third copy differs
  disk.setFatCopy(0, 0xA0, 0x12);                    // other data after cluster 159
  disk.setFatCopy(1, 0xA0, 0x34);
  const Volume* const volume = load(disk.image());
  ASSERT_NE(volume, nullptr);
  std::vector<Entry> entries;
  volume->entries(nullptr, &entries);
  // Slots 0, 1 and 3 and the 188 from 4 to 191 make 191.
  ASSERT_EQ(entries.size(), 191u);  // a full directory but the deleted entry
  EXPECT_EQ(entries[0].name, "PROG.BAS");
  EXPECT_EQ(entries[0].letters, "P");
  EXPECT_EQ(entries[1].name, "DATA");
  EXPECT_EQ(entries[1].listedLetters, "B W R");
  EXPECT_EQ(entries[2].name, "NOTE.TXT");
  EXPECT_EQ(entries[2].letters, "T");
  // The 0x1A itself is not part of the text, which leaves the single "n".
  EXPECT_EQ(entries[2].length, 1);
  EXPECT_FALSE(entries[2].time.has_value());
  // Six characters of name, a dot and three of extension.
  EXPECT_EQ(entries[2].nameColumns, 10);
  EXPECT_EQ(entries[2].characterSet, CharacterSet::kPc8801);
  EXPECT_EQ(entries.back().name, "F191");
  ASSERT_EQ(volume->differingSystemCopies().size(), 1u);
  EXPECT_EQ(volume->differingSystemCopies()[0].record, 16);
  ASSERT_EQ(volume->diskFields().size(), 1u);
  EXPECT_EQ(volume->diskFields()[0].second, 0x5A);
}

// Each variant changes one thing on a disk that otherwise loads, so a null volume can be put down
// to that change.
TEST_F(N88Test, WhatDoesNotBid) {
  N88Disk disk;
  disk.addFile("A", "", 0x01, text("a"));
  d88test::Image noId = disk.image();
  // Index 12 is record 13, the ID record. The FAT and directory are untouched, so the refusal
  // comes from the incomplete system track.
  noId.tracks[37].erase(noId.tracks[37].begin() + 12);
  N88Disk freeSystem = disk;
  freeSystem.setFat(75, 0xFF);
  N88Disk badByte = disk;
  // The bad value has to be in all three copies: survey() settles for the first that passes, as
  // the last case shows.
  badByte.setFat(5, 0xA5);
  N88Disk badName = disk;
  // The good entry in slot 0 does not outweigh a 0x7F in the name of slot 1.
  badName.setEntry(1, n88Entry("X\x7F", "", 0x01, 10));
  // The first copy fails, the second serves.
  N88Disk secondServes = disk;
  secondServes.setFatCopy(0, 5, 0xA5);
  EXPECT_EQ(load(noId), nullptr);
  EXPECT_EQ(load(freeSystem.image()), nullptr);
  EXPECT_EQ(load(badByte.image()), nullptr);
  EXPECT_EQ(load(badName.image()), nullptr);
  const Volume* const volume = load(secondServes.image());
  ASSERT_NE(volume, nullptr);
  ASSERT_EQ(volume->differingSystemCopies().size(), 1u);
  // Copy 1 is chosen and copy 2 equals it, so the failed copy 0 is the one that differs: record 14
  // + 0.
  EXPECT_EQ(volume->differingSystemCopies()[0].record, 14);
}

// What the tool shows of N88-BASIC beyond what every mode promises on this
// disk (tool/every_mode_test.cc): the header with the disk's attribute, the
// JSON fields and damage.
TEST(N88ToolTest, HeaderJsonAndDamage) {
  N88Disk disk;
  disk.addFile("HELLO", "BAS", 0x80, concat(kProgram, text("stale")));
  // The two bytes take different paths in the JSON below: 0xB1 becomes a Unicode character, while
  // 0xE0 is written as %E0. The stored name keeps both as B1E0.
  disk.addFile("\xB1\xE0", "", 0x00, text("text\x1A"));
  // The second byte is there to show that the disk attribute is taken from byte 0 alone.
  disk.writeRecords(37 * 16 + 12, Bytes({0x00, 0xFF}));
  const d88test::TempDir dir;
  const std::string container = (dir.path() / "pc88.d88").u8string();
  d88test::Image image = disk.image("PC88");
  d88test::writeFile(container, d88test::buildImage(image));
  const auto run = [&](std::vector<std::string> options) {
    return d88test::runOn(container, std::move(options), dir.path().u8string());
  };
  // The listing shows lengths, 12 and 4, and not the 256 bytes of the record each file occupies.
  const std::string lines =
      "HELLO.BAS        12 ----/--/-- --:--:-- P   \n"
      "\xB1\xE0                4 ----/--/-- --:--:-- T   \n";
  d88test::ToolRun result = run({"-t", "-v"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            std::string("\x83\x43\x83\x81\x81[\x83W 1: PC88 (2D, N88-BASIC 40x2x16x256, ") +
                d88unpack::kDiskAttributeLabel + " 0x00)\n" + lines + d88unpack::kTestSound);
  result = run({"-l", "-j", "-v", "-u"});
  // The bid is 40 + 2 for the entries + 5 for equal FAT copies. Here size and length appear side
  // by side, and the attribute 0x80 is printed as 128.
  EXPECT_EQ(result.out,
            "{\"container\":\"" + d88test::jsonEscaped(container) + "\",\"image\":1,\"source\":\"d88\",\"imageName\":\"PC88\",\"storedImageName\":\"50433838\",\"media\":\"2D\","
            "\"fileSystem\":{\"name\":\"n88\",\"geometry\":{\"cylinders\":40,\"heads\":2,"
            "\"sectorsPerTrack\":16,\"sectorSize\":256},\"bid\":47,\"reason\":\"N88-BASIC FAT "
            "and directory, 2 entries\"},\"diskAttribute\":0}\n"
            "{\"container\":\"" + d88test::jsonEscaped(container) + "\",\"image\":1,\"name\":\"HELLO.BAS\",\"storedName\":\"48454C4C4F2E424153\","
            "\"size\":256,\"length\":12,\"time\":null,\"attributes\":128,\"letters\":\"P\","
            "\"cluster\":10,\"result\":\"listed\"}\n"
            "{\"container\":\"" + d88test::jsonEscaped(container) + "\",\"image\":1,\"name\":\"\xEF\xBD\xB1%E0\",\"storedName\":\"B1E0\",\"size\":256,"
            "\"length\":4,\"time\":null,\"attributes\":0,\"letters\":\"T\",\"cluster\":11,"
            "\"result\":\"listed\"}\n");

  // A FAT copy that differs is damage to -t, and so is a missing record.
  disk.setFatCopy(1, 3, 0xC1);
  // The image has to be made again, since the one above was taken before the FAT copy changed.
  image = disk.image("PC88");
  // Cluster 10 is cylinder 10 / 4 = 2 and head (10 / 2) mod 2 = 1, so slot 2 * 2 + 1 = 5; being
  // even, it starts at record 1.
  image.tracks[5].erase(image.tracks[5].begin());  // cluster 10's first record
  d88test::writeFile(container, d88test::buildImage(image));
  result = run({"-t"});
  EXPECT_EQ(result.status, 2);
  char expected[512];
  // Copy 1 is record 14 + 1 = 15 of slot 37. The system track's damage is expected before the
  // file's, and the second file, in cluster 11, adds no message.
  std::snprintf(expected, sizeof expected, d88unpack::kCopyDiffers, "FAT", 1, 37, 15);
  std::string err = expected;
  std::snprintf(expected, sizeof expected, d88unpack::kUnreadSector, "HELLO.BAS", 1, 5, 1);
  err += expected;
  EXPECT_EQ(result.err, err);
}

}  // namespace
}  // namespace n88
}  // namespace d88fs
