// F-BASIC disks: the entries, bytes and damage a volume gives, what does
// not bid, and what the tool shows of them beyond every mode.
#include "fs/fbasic/fbasic_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/d88_builder.h"
#include "testing/fbasic_disk.h"
#include "testing/formatted.h"
#include "testing/run_tool.h"
#include "testing/system_differences.h"
#include "testing/temp_dir.h"
#include "testing/volume_loading.h"
#include "tool/messages.h"

namespace d88fs {
namespace fbasic {
namespace {

using d88test::Bytes;
using d88test::FBasicDisk;
using d88test::fbasicEntry;
using d88test::fbasicMachineCode;
using d88test::text;

// Takes `a` by value, so the caller's bytes stay as they were and can serve as both content and
// expectation.
Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using FBasicTest = d88test::VolumeTest<FBasicFileSystem>;

// Each kind of file and each damage, one disk each: what a run writes, its
// size in records, whether it is broken, and the machine code's fields.
TEST_F(FBasicTest, FilesAndDamage) {
  // 5 bytes of header, 12 of data and 5 of trailer: 22 bytes, well inside one record.
  const Bytes code = fbasicMachineCode(0x6000, text("machine code"), 0x6003);
  Bytes misplaced = code;
  // The true length is 0x0C. With 0x0B the trailer is looked for at 16 instead of 17, where the
  // last letter of the data stands in place of 0xFF.
  misplaced[2] = 0x0B;  // a length one short: the trailer is not at 5 + length
  // Holds a 0x1A in the middle to show that the mark ends an ASCII file but not a tokenized one.
  const Bytes program = {0x01, 0x02, 0x03, 0x1A, 0x04};
  // 8,192 bytes of data and 10 around them make 8,202: four full clusters and 10 bytes in a fifth,
  // which uses one record. The size is thus 8,448, and the 246 bytes left over are less than a
  // record, as machineCode() demands.
  const Bytes big = fbasicMachineCode(0x1000, Bytes(4 * 2048, 0x77), 0x1000);
  // The damage comes from single FAT bytes. 0xC1 on cluster 3 claims two records, so 512 - 22 =
  // 490 bytes follow the trailer, more than a record, and the file is refused. 0xFF on cluster 21
  // stops the chain after cluster 20, leaving 2,048 bytes. 20 on cluster 21 leads back to a
  // cluster already passed, so each of the two is given once.
  const struct {
    const char* what;
    uint8_t type;
    bool ascii;
    Bytes content;
    std::vector<int> clusters;
    std::vector<std::pair<int, uint8_t>> fat;  // set after storing
    Bytes expected;
    // The bytes of the chain's records, before any cut at 0x1A or at the trailer.
    int64_t size;
    bool broken;
    bool machineFields;
  } cases[] = {
      {"ASCII up to its 0x1A", 0x00, true, text("10 PRINT\r\n\x1A" "old"), {3}, {},
       text("10 PRINT\r\n"), 256, false, false},
      {"tokenized BASIC, the records whole", 0x00, false, program, {3}, {},
       concat(program, Bytes(251, 0)), 256, false, false},
      {"data, the records whole", 0x01, false, text("data"), {3}, {},
       concat(text("data"), Bytes(252, 0)), 256, false, false},
      {"machine code through its trailer", 0x02, false, code, {3}, {}, code, 256, false, true},
      {"machine code over five clusters, out of order", 0x02, false, big, {9, 2, 40, 151, 0}, {},
       big, 4 * 2048 + 256, false, true},
      {"machine code, the trailer out of place", 0x02, false, misplaced, {3}, {},
       concat(misplaced, Bytes(256 - misplaced.size(), 0)), 256, true, false},
      {"machine code, a record past the trailer", 0x02, false, code, {3}, {{3, 0xC1}},
       concat(code, Bytes(512 - code.size(), 0)), 512, true, false},
      {"a chain into a free cluster", 0x01, false, Bytes(2 * 2048, 0x44), {20, 21}, {{21, 0xFF}},
       Bytes(2048, 0x44), 2048, true, false},
      {"a loop", 0x01, false, Bytes(2 * 2048, 0x43), {20, 21}, {{21, 20}}, Bytes(2 * 2048, 0x43),
       2 * 2048, true, false},
  };
  for (const auto& c : cases) {
    FBasicDisk disk;
    disk.storeFile(c.clusters, c.content);
    // After storeFile(), which links the clusters itself: these values replace its links.
    for (const auto& [cluster, value] : c.fat) disk.setFat(cluster, value);
    disk.setEntry(0, fbasicEntry("F", c.type, c.ascii, static_cast<uint8_t>(c.clusters[0])));
    const Volume* const volume = load(disk.image());
    ASSERT_NE(volume, nullptr) << c.what;
    std::vector<Entry> entries;
    volume->entries(nullptr, &entries);
    ASSERT_EQ(entries.size(), 1u) << c.what;
    const auto [bytes, broken] = bytesOf(*volume, entries[0]);
    EXPECT_EQ(bytes, c.expected) << c.what;
    EXPECT_EQ(broken, c.broken) << c.what;
    EXPECT_EQ(entries[0].size, c.size) << c.what;
    // A broken file's length is still the count of bytes written for it, since fileBytes() returns
    // before cutting anything.
    EXPECT_EQ(entries[0].length, static_cast<int64_t>(c.expected.size())) << c.what;
    // decodeEntry() gives three fields; a header and trailer in place add three more.
    EXPECT_EQ(entries[0].fields.size(), c.machineFields ? 6u : 3u) << c.what;
  }
}

// One disk with each letter, a deleted entry and the odd bytes that must not stop it from being
// read.
TEST_F(FBasicTest, EntriesAndTheDisk) {
  FBasicDisk disk;
  disk.addFile("PROG", 0x00, false, Bytes({0x01}));
  disk.addFile("GAME", 0x02, false, fbasicMachineCode(0x6000, text("abc"), 0x6100));
  // A first byte of 00 is passed over and does not end the directory, so five of the six entries
  // must come back.
  disk.setEntry(2, Bytes(32, 0x00));  // deleted
  disk.addFile("LIST", 0x00, true, text("10 END\r\n\x1A"));
  disk.addFile("DATA", 0x01, false, text("d"));
  // Name bytes above 0x7F count as printable, and the space inside the name must survive the
  // trimming. The type says data, but the ASCII flag makes the letter T.
  disk.setEntry(5, fbasicEntry("\xB1\xE0 X", 0x01, true, 0, 0xFF));  // unused bytes 0xFF
  // isFat() starts its check at byte 1, so this value must not keep the disk from loading.
  disk.setFatByte(0, 0xE5);  // as on a disk never written
  const Volume* const volume = load(disk.image());
  ASSERT_NE(volume, nullptr);
  std::vector<Entry> entries;
  volume->entries(nullptr, &entries);
  ASSERT_EQ(entries.size(), 5u);
  const char* const letters[] = {"P", "B", "T", "S", "T"};
  for (size_t k = 0; k < entries.size(); ++k) {
    EXPECT_EQ(entries[k].letters, letters[k]) << k;
    EXPECT_EQ(entries[k].nameColumns, 8);
    EXPECT_EQ(entries[k].characterSet, CharacterSet::kFm7);
    EXPECT_FALSE(entries[k].time.has_value());
  }
  EXPECT_EQ(entries[1].name, "GAME");
  // 5 of header, 3 of data, 5 of trailer.
  EXPECT_EQ(entries[1].length, 13);
  ASSERT_EQ(entries[1].fields.size(), 6u);
  // The added fields stand between "ascii" and "cluster", at 2, 3 and 4.
  EXPECT_EQ(entries[1].fields[2].key, "loadAddress");
  EXPECT_EQ(std::get<AddressValue>(entries[1].fields[2].value).value, 0x6000);
  EXPECT_EQ(std::get<AddressValue>(entries[1].fields[3].value).value, 0x6100);
  EXPECT_EQ(std::get<IntegerValue>(entries[1].fields[4].value).value, 3);
  EXPECT_EQ(entries[1].fields[5].key, "cluster");
  EXPECT_EQ(entries[2].textForm.kind, TextForm::Kind::kAscii);
  EXPECT_EQ(entries[0].textForm.kind, TextForm::Kind::kNone);
  EXPECT_EQ(entries[4].name, "\xB1\xE0 X");
  EXPECT_TRUE(volume->missingSystemSectors().empty());

  // An empty disk reads, with no entries.
  ASSERT_NE(load(FBasicDisk().image()), nullptr);
}

// Each image spoils one thing that survey() checks on a disk otherwise in order, so a null volume
// points to that check.
TEST_F(FBasicTest, WhatDoesNotBid) {
  FBasicDisk disk;
  disk.addFile("A", 0x02, false, fbasicMachineCode(0, text("a"), 0));
  d88test::Image noId = disk.image();
  // Index 2 is record 3, the ID record, which no longer begins with S.
  noId.tracks[0][2].data[0] = 'T';
  d88test::Image noFat = disk.image();  // the ID record alone
  noFat.tracks[2].erase(noFat.tracks[2].begin());
  const struct {
    const char* what;
    // An offset into the FAT record: 5 + 7 is the byte of cluster 7. 152 is the first number past
    // clusters 0 to 151, and 0xC8 the first past the end marks, so it is taken as cluster 200 and
    // refused.
    int at;
    uint8_t value;
  } fatCases[] = {
      {"byte 1 not 0xFF", 1, 0x00},
      {"a cluster byte past the disk", 5 + 7, 152},
      {"a cluster byte no mark", 5 + 7, 0xC8},
  };
  EXPECT_EQ(load(noId), nullptr);
  EXPECT_EQ(load(noFat), nullptr);
  for (const auto& c : fatCases) {
    // A fresh copy for each case, so that one bad byte does not carry over to the next.
    FBasicDisk bad = disk;
    bad.setFatByte(c.at, c.value);
    EXPECT_EQ(load(bad.image()), nullptr) << c.what;
  }
  FBasicDisk badName = disk;
  // One bad live entry refuses the whole disk, although the entry before it is sound.
  badName.setEntry(1, fbasicEntry("X\x7F", 0x01, false, 1));
  EXPECT_EQ(load(badName.image()), nullptr);
  FBasicDisk offDisk = disk;
  offDisk.setEntry(1, fbasicEntry("X", 0x01, false, 152));
  EXPECT_EQ(load(offDisk.image()), nullptr);
}

// What the tool shows of F-BASIC beyond what every mode promises on this
// disk (tool/every_mode_test.cc): the header, the JSON fields, -a and
// damage.
TEST(FBasicToolTest, HeaderJsonTextAndDamage) {
  FBasicDisk disk;
  // The execution address differs from the load address, so that a mix-up of the two would show in
  // the JSON.
  disk.addFile("GAME", 0x02, false, fbasicMachineCode(0x6000, text("abc"), 0x6003));
  disk.addFile("\xB1\xE0", 0x00, true, text("10 A\r\n20 B\r\n\x1A"));
  const d88test::TempDir dir;
  const std::string container = (dir.path() / "fm7.d88").u8string();
  d88test::Image image = disk.image("FM7");
  d88test::writeFile(container, d88test::buildImage(image));
  const auto run = [&](std::vector<std::string> options) {
    return d88test::runOn(container, std::move(options), dir.path().u8string());
  };
  // The listed number is the length, not the size in records: 5 + 3 + 5 = 13 for GAME, and 12 for
  // the text without its 0x1A.
  const std::string lines =
      "GAME           13 ----/--/-- --:--:-- B   \n"
      "\xB1\xE0             12 ----/--/-- --:--:-- T   \n";
  d88test::ToolRun result = run({"-t", "-v"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, std::string("\x83\x43\x83\x81\x81[\x83W 1: FM7 (2D, F-BASIC 40x2x16x256)\n") +
                            lines + d88unpack::kTestSound);
  result = run({"-l", "-j", "-u"});
  const std::string prefix =
      "{\"container\":\"" + d88test::jsonEscaped(container) + "\",\"image\":1,";
  // Addresses are decimal in JSON: 0x6000 is 24576 and 0x6003 is 24579. Both sizes are one whole
  // record, 256. The text file has no address fields, and its storedName keeps in hex the bytes
  // that the name shows converted.
  EXPECT_EQ(result.out,
            prefix + "\"name\":\"GAME\",\"storedName\":\"47414D45\",\"size\":256,\"length\":13,"
                     "\"time\":null,\"attributes\":2,\"letters\":\"B\",\"type\":2,\"ascii\":false,"
                     "\"loadAddress\":24576,\"execAddress\":24579,\"dataLength\":3,\"cluster\":0,"
                     "\"result\":\"listed\"}\n" +
                prefix + "\"name\":\"\xEF\xBD\xB1%E0\",\"storedName\":\"B1E0\",\"size\":256,"
                         "\"length\":12,\"time\":null,\"attributes\":0,\"letters\":\"T\","
                         "\"type\":0,\"ascii\":true,\"cluster\":1,\"result\":\"listed\"}\n");
  // -a: the text with the system's line ends; the machine code as bytes.
  const d88test::TempDir piped;
  // The output goes to a second directory, apart from the container.
  result = d88test::runOnBytes(container, {"-p", "-a"}, dir.path().u8string(), piped.file("out"));
  // The length 13 is given because the literal holds zero bytes, at which a plain string would
  // end. The two files follow each other in directory order.
  EXPECT_EQ(result.out, std::string("\x00\x00\x03\x60\x00" "abc\xFF\x00\x00\x60\x03", 13) +
                            (d88test::kWindows ? "10 A\r\n20 B\r\n" : "10 A\n20 B\n"));

  // A trailer out of place is damage to -t (the header and trailer of GAME no longer agree).
  disk.writeRecords(64, Bytes({0x00, 0x00, 0x7F}));  // the length of GAME, cluster 0
  // The length is now 127, so the file would take 5 + 127 + 5 = 137 bytes. That still fits its one
  // record, and it is the missing FF 00 00 at offset 132 that breaks it. The container has to be
  // written again for the tool to see the change.
  image = disk.image("FM7");
  d88test::writeFile(container, d88test::buildImage(image));
  result = run({"-t"});
  EXPECT_EQ(result.status, 2);
  // The text file is intact and adds nothing to the errors.
  EXPECT_EQ(result.err, std::string("GAME: ") + d88unpack::kBrokenChain);
}

}  // namespace
}  // namespace fbasic
}  // namespace d88fs
