// Hu-BASIC disks: the entries, bytes and damage a volume gives, and the
// tool's every mode on one disk.
#include "fs/hubasic/hubasic_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <utility>
#include <variant>

#include "fs/hubasic/hubasic_entry.h"
#include "testing/d88_builder.h"
#include "testing/formatted.h"
#include "testing/hubasic_disk.h"
#include "testing/run_tool.h"
#include "testing/system_differences.h"
#include "testing/temp_dir.h"
#include "testing/volume_loading.h"
#include "tool/listing.h"
#include "tool/messages.h"

namespace d88fs {
namespace hubasic {
namespace {

using d88test::text;

using d88unpack::jsonValue;
using d88unpack::kDirectoryLabel;
using d88unpack::kUnreadSector;

using d88test::Bytes;
using d88test::HuBasicDisk;
using d88test::huBasicEntry;

// A tokenized program of one empty line 10.
const Bytes kProgram = {0x05, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00};

// 1989-04-07 (a Friday) 09:05.
constexpr std::array<uint8_t, 5> kDate = {0x89, 0x45, 0x07, 0x09, 0x05};

// Bytes of `count` records, record k filled with `first` + k.
Bytes records(int count, uint8_t first) {
  Bytes bytes;
  for (int k = 0; k < count; ++k) bytes.insert(bytes.end(), 256, static_cast<uint8_t>(first + k));
  return bytes;
}

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes prefix(const Bytes& bytes, size_t size) { return Bytes(bytes.begin(), bytes.begin() + size); }

using HuBasicTest = d88test::VolumeTest<HuBasicFileSystem>;

TEST_F(HuBasicTest, EntriesAndTheirFields) {
  HuBasicDisk disk;
  disk.addFile(0x01, "GAME", "BIN", records(3, 1), kDate);
  disk.setEntry(0, huBasicEntry(0x01, "GAME", "BIN", 768, 2, 0x3000, 0x3010, kDate));
  disk.addFile(0x02, "PROG", "", kProgram);
  disk.addFile(0x71, "FLAGS x", "A", text("abc"), {0x99, 0x23, 0x30, 0x00, 0x00});  // 1999-02-30
  disk.addFile(0x80, "SUB", "", Bytes());
  disk.setEntry(4, huBasicEntry(0x00, "GONE", "", 3, 9));  // deleted
  Bytes password = huBasicEntry(0x04, "SECRET", "TXT", 1, 9, 0, 0, {0x12, 0xA0, 0x01, 0x24, 0x00});
  password[0x11] = 'P';
  disk.setEntry(5, password);
  disk.setFat(9, 0x80);
  const Volume* const volume = load(disk.image());
  ASSERT_NE(volume, nullptr);
  std::vector<Entry> entries;
  ASSERT_TRUE(volume->entries(nullptr, &entries));
  ASSERT_EQ(entries.size(), 5u);

  const struct {
    const char* name;
    EntryKind kind;
    const char* letters;
    const char* listedLetters;
    bool dated;
    int64_t length;
    std::string fields;
  } expected[] = {
      {"GAME.BIN", EntryKind::kFile, "B", "B", true, 768,
       "loadAddress=12288 execAddress=12304 password=false boot=false cluster=2 "},
      {"PROG", EntryKind::kFile, "P", "P", false, 7,
       "loadAddress=0 execAddress=0 password=false boot=false cluster=3 "},
      {"FLAGS x.A", EntryKind::kFile, "BHWR", "B H W R", false, 3,
       "loadAddress=0 execAddress=0 password=false boot=false cluster=4 "},
      {"SUB", EntryKind::kDirectory, "D", "D", false, 0,
       "loadAddress=0 execAddress=0 password=false boot=false cluster=5 "},
      // Month 10 is stored as A0: no BCD digit, so no date.
      {"SECRET.TXT", EntryKind::kFile, "T", "T", false, 1,
       "loadAddress=0 execAddress=0 password=true boot=false cluster=9 "},
  };
  for (size_t k = 0; k < entries.size(); ++k) {
    const Entry& e = entries[k];
    EXPECT_EQ(e.name, expected[k].name);
    EXPECT_EQ(e.kind, expected[k].kind) << e.name;
    EXPECT_EQ(e.letters, expected[k].letters) << e.name;
    EXPECT_EQ(e.listedLetters, expected[k].listedLetters) << e.name;
    EXPECT_EQ(e.time.has_value(), expected[k].dated) << e.name;
    EXPECT_EQ(e.length, expected[k].length) << e.name;
    EXPECT_EQ(e.nameColumns, 17);
    EXPECT_EQ(e.characterSet, CharacterSet::kX1);
    std::string fields;
    for (const Field& field : e.fields) fields += field.key + "=" + jsonValue(field.value) + " ";
    EXPECT_EQ(fields, expected[k].fields) << e.name;
    // The addresses are addresses, not counts, though both read as numbers.
    ASSERT_EQ(e.fields.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<AddressValue>(e.fields[0].value)) << e.name;
    EXPECT_TRUE(std::holds_alternative<AddressValue>(e.fields[1].value)) << e.name;
    EXPECT_TRUE(std::holds_alternative<IntegerValue>(e.fields[4].value)) << e.name;
  }
  ASSERT_TRUE(entries[0].time.has_value());
  EXPECT_EQ(entries[0].time->year, 1989);
  EXPECT_EQ(entries[0].time->month, 4);
  EXPECT_EQ(entries[0].time->day, 7);
  EXPECT_EQ(entries[0].time->hour, 9);
  EXPECT_EQ(entries[0].time->minute, 5);
  EXPECT_EQ(entries[0].time->second, 0);
  EXPECT_EQ(bytesOf(*volume, entries[0]).first, records(3, 1));
  std::vector<Entry> below;
  EXPECT_TRUE(volume->entries(&entries[3], &below));  // not entered
  EXPECT_TRUE(below.empty());
}

// The chain decides a file's bytes: the size where it is stored, the first
// 0x1A for a text of size 0, and damage where the records run out first.
TEST_F(HuBasicTest, ChainsSizesAndDamage) {
  const Bytes text10 = concat(text("10 PRINT\r\x1A" "after"), Bytes(256 - 14, 0x41));
  const struct {
    const char* what;
    std::vector<std::pair<int, uint8_t>> fat;  // cluster, value
    uint8_t mode;
    uint16_t size;
    Bytes atTen;  // written at cluster 10 over its fill
    Bytes expected;
    bool broken;
  } cases[] = {
      {"one cluster, two records used", {{10, 0x81}}, 0x01, 300, {},
       prefix(records(2, 0x20), 300), false},
      {"fragmented", {{10, 12}, {12, 11}, {11, 0x80}}, 0x01, 16 * 256 * 2 + 10, {},
       concat(concat(records(16, 0x20), records(16, 0x60)), Bytes(10, 0x40)), false},
      {"a last cluster filled", {{10, 11}, {11, 0x8F}}, 0x01, 8192, {},
       concat(records(16, 0x20), records(16, 0x40)), false},
      {"the end mark comes early", {{10, 0x80}}, 0x01, 600, {}, records(1, 0x20), true},
      {"a loop", {{10, 11}, {11, 10}}, 0x01, 16 * 256 * 3, {},
       concat(records(16, 0x20), records(16, 0x40)), true},
      {"a chain into a free cluster", {{10, 0x00}}, 0x01, 5000, {}, records(16, 0x20), true},
      {"a text of size 0 ends before its 0x1A", {{10, 0x83}}, 0x04, 0, text10,
       text("10 PRINT\r"), false},
      {"a text of size 0 without 0x1A: every record", {{10, 0x80}}, 0x04, 0, {},
       records(1, 0x20), false},
      {"a text of size 0 whose chain breaks first", {{10, 0x00}}, 0x04, 0, {},
       records(16, 0x20), true},
      {"a text with its size", {{10, 0x80}}, 0x04, 4, text10, text("10 P"), false},
  };
  for (const auto& c : cases) {
    HuBasicDisk disk;
    for (int cluster = 10; cluster <= 12; ++cluster) {
      disk.writeRecords(cluster * 16, records(16, static_cast<uint8_t>(0x20 * (cluster - 9))));
    }
    disk.writeRecords(10 * 16, c.atTen);
    for (const auto& [cluster, value] : c.fat) disk.setFat(cluster, value);
    disk.setEntry(0, huBasicEntry(c.mode, "F", "", c.size, 10));
    const Volume* const volume = load(disk.image());
    ASSERT_NE(volume, nullptr) << c.what;
    std::vector<Entry> entries;
    volume->entries(nullptr, &entries);
    ASSERT_EQ(entries.size(), 1u) << c.what;
    const auto [bytes, broken] = bytesOf(*volume, entries[0]);
    EXPECT_EQ(bytes, c.expected) << c.what;
    EXPECT_EQ(broken, c.broken) << c.what;
    EXPECT_EQ(entries[0].length, static_cast<int64_t>(c.expected.size())) << c.what;
  }
}

// Every one of the 128 entries is read when no 0xFF ends the directory.
TEST_F(HuBasicTest, AFullDirectory) {
  HuBasicDisk disk;
  for (int k = 0; k < 128; ++k) {
    disk.setEntry(k, huBasicEntry(0x01, "F" + std::to_string(k), "", 0, 2));
  }
  disk.setFat(2, 0x80);
  const Volume* const volume = load(disk.image());
  ASSERT_NE(volume, nullptr);
  std::vector<Entry> entries;
  volume->entries(nullptr, &entries);
  ASSERT_EQ(entries.size(), 128u);
  EXPECT_EQ(entries.back().name, "F127");
}

// A boot entry lists first; without a FAT it is the whole volume.
TEST_F(HuBasicTest, BootPrograms) {
  const Bytes boot = huBasicEntry(0x01, "IPL", "Sys", 700, 960, 0x0000, 0x0000);
  HuBasicDisk disk;
  disk.writeRecords(0, boot);
  disk.writeRecords(960, records(3, 0x70));
  disk.addFile(0x01, "DATA", "", text("d"));
  d88test::Image withFat = disk.image();
  d88test::Image only = withFat;
  only.tracks[0][14].data.assign(256, 0);  // no FAT
  for (const bool fat : {true, false}) {
    const Volume* const volume = load(fat ? withFat : only);
    ASSERT_NE(volume, nullptr);
    std::vector<Entry> entries;
    volume->entries(nullptr, &entries);
    ASSERT_EQ(entries.size(), fat ? 2u : 1u);
    EXPECT_EQ(entries[0].name, "IPL.Sys");
    EXPECT_TRUE(entries[0].bootProgram);
    EXPECT_EQ(bytesOf(*volume, entries[0]).first, prefix(records(3, 0x70), 700));
    EXPECT_TRUE(volume->missingSystemSectors().empty());
  }
  // The bid: a FAT bids above a boot program alone, which bids above the
  // fixed geometry.
  d88test::writeFile(path_, d88test::buildImage(only));
  ASSERT_TRUE(disk_.reader.open(path_.c_str()));
  ASSERT_TRUE(disk_.reader.selectImage(0));
  const Bid alone = system_.bid(disk_.source);
  EXPECT_EQ(alone.score, 10);
  EXPECT_EQ(alone.reason, "boot program only");
  // A boot program whose records are not all on the disk is none.
  d88test::Image lacking = only;
  lacking.tracks.erase(60);
  EXPECT_EQ(load(lacking), nullptr);
}

// The records the FAT and the directory lack are the volume's missing
// system sectors.
TEST_F(HuBasicTest, MissingSystemRecords) {
  HuBasicDisk disk;
  disk.addFile(0x01, "A", "", text("a"));
  d88test::Image image = disk.image();
  image.tracks[1].erase(image.tracks[1].begin() + 3);  // record 4
  const Volume* const volume = load(image);
  ASSERT_NE(volume, nullptr);
  const std::vector<MissingSystemSector> missing = volume->missingSystemSectors();
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].place.track, 1);
  EXPECT_EQ(missing[0].place.record, 4);
  EXPECT_EQ(missing[0].kind, SystemRecord::kDirectory);
  EXPECT_EQ(missing[0].label, "");
}

// What the tool shows of Hu-BASIC beyond what every mode promises on this
// disk (tool/every_mode_test.cc): the header, -p of one NAME, -u names, the
// JSON fields and damage.
TEST(HuBasicToolTest, HeaderNamesJsonAndDamage) {
  HuBasicDisk disk;
  disk.addFile(0x01, "GAME", "BIN", text("game bytes"), kDate);
  disk.addFile(0x04, "README", "TXT", text("hello\r\x1Aold"), {}, 0);
  disk.addFile(0x02, "\xB1\xB2\x80/", "BAS", kProgram);
  const d88test::TempDir dir;
  const std::string container = (dir.path() / "x1.d88").u8string();
  d88test::Image image = disk.image("X1DISK");
  d88test::writeFile(container, d88test::buildImage(image));
  const auto run = [&](std::vector<std::string> options, const std::string& name = "") {
    return d88test::runOn(container, std::move(options), dir.path().u8string(),
                          name.empty() ? std::vector<std::string>{} : std::vector<std::string>{name});
  };

  d88test::ToolRun result = run({"-l", "-v", "-f", "hubasic"});
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
            "\x83\x43\x83\x81\x81[\x83W 1: X1DISK (2D, Hu-BASIC 40x2x16x256)");
  result = run({"-p"}, "README.TXT");
  EXPECT_EQ(result.out, "hello\r");
  result = run({"-l", "-u"});
  EXPECT_EQ(result.out.substr(result.out.rfind("\xEF\xBD\xB1")),
            "\xEF\xBD\xB1\xEF\xBD\xB2%80%2F.BAS             7 ----/--/-- --:--:-- P   \n");
  result = run({"-l", "-j"}, "GAME.*");
  EXPECT_EQ(result.out,
            "{\"container\":\"" + d88test::jsonEscaped(container) + "\",\"image\":1,\"name\":\"GAME.BIN\",\"storedName\":\"47414D452E42494E\",\"size\":10,"
            "\"length\":10,\"time\":\"1989-04-07T09:05:00\",\"attributes\":1,\"letters\":\"B\","
            "\"loadAddress\":0,\"execAddress\":0,\"password\":false,\"boot\":false,"
            "\"cluster\":2,\"result\":\"listed\"}\n");

  // Damage: a directory record and a file's cluster missing.
  image.tracks[1].erase(image.tracks[1].begin() + 15);
  image.tracks.erase(2);
  d88test::writeFile(container, d88test::buildImage(image));
  result = run({"-t"});
  EXPECT_EQ(result.status, 2);
  char expected[512];
  std::snprintf(expected, sizeof expected, kUnreadSector, kDirectoryLabel, 1, 1, 16);
  std::string err = expected;
  std::snprintf(expected, sizeof expected, kUnreadSector, "GAME.BIN", 1, 2, 1);
  err += expected;
  EXPECT_EQ(result.err, err);
}

// Names that differ only in case are all written: where the system takes
// them for one, the second as NAME~2, which -j gives as writtenAs.
// -a -u: the kanji a REM line holds are Shift_JIS, as the X1's kanji BASIC
// stores them, and convert as such; every other byte by the X1's set, as
// names do. Without -u the text keeps the stored bytes.
TEST(HuBasicToolTest, KanjiInATextUnderUtf8) {
  // 10 REM 時計を, a half-width katakana, a graphic character.
  const Bytes program = {0x0F, 0x00, 0x0A, 0x00, 0x97, 0x20, 0x8E, 0x9E, 0x8C,
                         0x76, 0x82, 0xF0, 0xB1, 0x80, 0x00, 0x00, 0x00};
  HuBasicDisk disk;
  disk.addFile(0x02, "CLOCK", "", program);
  const d88test::TempDir dir;
  const std::string container = (dir.path() / "x1.d88").u8string();
  d88test::writeFile(container, d88test::buildImage(disk.image()));
  const std::string end = d88test::kWindows ? "\r\n" : "\n";
  d88test::ToolRun result = d88test::runOnBytes(container, {"-p", "-a", "-u"},
                                                dir.path().u8string(), dir.file("out"));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "10 REM \xE6\x99\x82\xE8\xA8\x88\xE3\x82\x92\xEF\xBD\xB1%80" + end);
  if (!d88test::kWindows) {
    result = d88test::runOnBytes(container, {"-p", "-a"}, dir.path().u8string(), dir.file("out"));
    EXPECT_EQ(result.out, "10 REM \x8E\x9E\x8C\x76\x82\xF0\xB1\x80\n");
  }
}

TEST(HuBasicToolTest, NamesThatDifferOnlyInCase) {
  HuBasicDisk disk;
  disk.addFile(0x01, "Game", "", Bytes(3, 0x31));
  disk.addFile(0x01, "GAME", "", Bytes(3, 0x32));
  const d88test::TempDir dir;
  const std::string container = (dir.path() / "x1.d88").u8string();
  d88test::writeFile(container, d88test::buildImage(disk.image()));
  const std::filesystem::path out = dir.path() / "out";
  const d88test::ToolRun run = d88test::runTool(
      {"d88unpack", "-j", "-d", out.u8string(), container}, dir.path().u8string());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(d88test::readFile((out / "Game").u8string()), Bytes(3, 0x31));
  const std::string second = d88test::kWindows ? "GAME~2" : "GAME";
  EXPECT_EQ(d88test::readFile((out / second).u8string()), Bytes(3, 0x32)) << second;
  EXPECT_EQ(run.out.find("\"writtenAs\":\"GAME~2\"") != std::string::npos, d88test::kWindows)
      << run.out;
}

}  // namespace
}  // namespace hubasic
}  // namespace d88fs
