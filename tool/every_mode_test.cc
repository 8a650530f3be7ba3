// End to end: every mode of the tool on every file system's sample disk, one
// table. What each file system's own test of the tool adds (the -v header,
// -u names, the exact JSON, damage) stays beside that file system.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/boot_image.h"
#include "testing/d88_builder.h"
#include "testing/fat_volume.h"
#include "testing/fbasic_disk.h"
#include "testing/formatted.h"
#include "testing/hubasic_disk.h"
#include "testing/n88_disk.h"
#include "testing/run_tool.h"
#include "testing/system_differences.h"
#include "testing/temp_dir.h"
#include "tool/messages.h"

namespace d88unpack {
namespace {

using d88test::text;

using d88test::Bytes;

// A tokenized Hu-BASIC program of one empty line 10.
const Bytes kHuBasicProgram = {0x05, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00};
// 10 PRINT "hi" as the PC-8801 saves it, then stale bytes after its end.
const Bytes kN88Program = {0x0C, 0x00, 0x0A, 0x00, 0x91, 0x22, 'h', 'i', 0x22, 0x00, 0x00, 0x00};

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A file of a sample disk: its name as -j gives it (UTF-8, %XX for what
// the machine's character set does not map), the name a run writes it
// under on a POSIX host (the disk's own bytes, %XX for what a host name
// cannot hold; on Windows the -j name), and its bytes.
struct File {
  std::string name;
  std::string posixName;
  Bytes bytes;

  std::string hostName() const { return d88test::kWindows ? name : posixName; }
};

// A sample disk: the container, what -l lists, the file system's name in
// --info's lines, its files in listing order, and the size of the one image
// --raw writes.
struct Sample {
  const char* name;
  std::function<d88test::Image()> image;
  std::string listing;
  std::string fileSystem;
  std::vector<File> files;
  size_t rawSize;
};

std::vector<Sample> samples() {
  return {
      {"hubasic",
       [] {
         d88test::HuBasicDisk disk;
         disk.addFile(0x01, "GAME", "BIN", text("game bytes"), {0x89, 0x45, 0x07, 0x09, 0x05});
         disk.addFile(0x04, "README", "TXT", text("hello\r\x1A" "old"), {}, 0);
         disk.addFile(0x02, "\xB1\xB2\x80/", "BAS", kHuBasicProgram);
         return disk.image("X1DISK");
       },
       "GAME.BIN                10 1989/04/07 09:05:00 B   \n"
       "README.TXT               6 ----/--/-- --:--:-- T   \n"
       "\xB1\xB2\x80/.BAS                 7 ----/--/-- --:--:-- P   \n",
       "Hu-BASIC",
       {{"GAME.BIN", "GAME.BIN", text("game bytes")},
        {"README.TXT", "README.TXT", text("hello\r")},
        {"\xEF\xBD\xB1\xEF\xBD\xB2%80%2F.BAS", "\xB1\xB2%80%2F.BAS", kHuBasicProgram}},
       40 * 2 * 16 * 256},
      {"n88",
       [] {
         d88test::N88Disk disk;
         disk.addFile("HELLO", "BAS", 0x80, concat(kN88Program, text("stale")));
         disk.addFile("\xB1\xE0", "", 0x00, text("text\x1A"));
         disk.writeRecords(37 * 16 + 12, Bytes({0x00, 0xFF}));
         return disk.image("PC88");
       },
       "HELLO.BAS        12 ----/--/-- --:--:-- P   \n"
       "\xB1\xE0                4 ----/--/-- --:--:-- T   \n",
       "N88-BASIC",
       {{"HELLO.BAS", "HELLO.BAS", kN88Program},
        {"\xEF\xBD\xB1%E0", "\xB1%E0", text("text")}},
       40 * 2 * 16 * 256},
      {"fbasic",
       [] {
         d88test::FBasicDisk disk;
         disk.addFile("GAME", 0x02, false, d88test::fbasicMachineCode(0x6000, text("abc"), 0x6000));
         disk.addFile("LIST", 0x00, true, text("10 END\r\n\x1A" "old"));
         disk.addFile("\xB1\x80", 0x00, false, Bytes({0x01, 0x02}));
         return disk.image("FM7");
       },
       "GAME           13 ----/--/-- --:--:-- B   \n"
       "LIST            8 ----/--/-- --:--:-- T   \n"
       "\xB1\x80            256 ----/--/-- --:--:-- P   \n",
       "F-BASIC",
       {{"GAME", "GAME", d88test::fbasicMachineCode(0x6000, text("abc"), 0x6000)},
        {"LIST", "LIST", text("10 END\r\n")},
        {"\xEF\xBD\xB1%80", "\xB1%80", concat(Bytes({0x01, 0x02}), Bytes(254, 0))}},
       40 * 2 * 16 * 256},
      {"fat",
       [] {
         d88test::FatVolume volume;
         const uint16_t date = d88test::fatDate(1990, 5, 6);
         const uint16_t time = d88test::fatTime(7, 8, 10);
         volume.addFile("A", "TXT", text("first file\n"), date, time);
         volume.addFile("B", "BIN", Bytes(3000, 0x5A), date, time);
         return volume.image("FAT");
       },
       "A.TXT              11 1990/05/06 07:08:10 A    \n"
       "B.BIN            3000 1990/05/06 07:08:10 A    \n",
       "FAT", {{"A.TXT", "A.TXT", text("first file\n")},
        {"B.BIN", "B.BIN", Bytes(3000, 0x5A)}},
       80 * 5 * 1024},
      {"boot", [] { return d88test::pc98Volume(); },
       "HELLO.TXT          11 1991/02/03 04:05:06 A    \n", "fat (",
       {{"HELLO.TXT", "HELLO.TXT", text("hello, 2HD\n")}}, 77 * 2 * 8 * 1024},
  };
}

class EveryModeTest : public ::testing::TestWithParam<Sample> {
 protected:
  void SetUp() override {
    container_ = (dir_.path() / "disk.d88").u8string();
    d88test::writeFile(container_, d88test::buildImage(GetParam().image()));
  }
  // Runs the tool on the sample with `options`; on these undamaged disks
  // every mode ends with status 0 and writes nothing to standard error.
  d88test::ToolRun run(std::vector<std::string> options) const {
    const d88test::ToolRun result =
        d88test::runOn(container_, options, dir_.path().u8string());
    EXPECT_EQ(result.status, 0) << ::testing::PrintToString(options) << "\n" << result.err;
    EXPECT_EQ(result.err, "") << ::testing::PrintToString(options);
    return result;
  }
  // The entries of the working directory besides the container.
  std::vector<std::string> created() const {
    std::vector<std::string> names = dir_.entries();
    names.erase(std::find(names.begin(), names.end(), "disk.d88"));
    return names;
  }

  d88test::TempDir dir_;
  std::string container_;
};

TEST_P(EveryModeTest, DoesWhatTheModePromises) {
  const Sample& sample = GetParam();
  Bytes printed;
  for (const File& file : sample.files) printed = concat(printed, file.bytes);

  // -l and -t list every file and create nothing; -t adds its verdict.
  d88test::ToolRun result = run({"-l"});
  EXPECT_EQ(result.out, sample.listing);
  const std::string listing = result.out;
  result = run({"-t"});
  EXPECT_EQ(result.out, listing + kTestSound);

  // -p: every file's bytes, in order, on standard output, as stored.
  const d88test::TempDir piped;
  result = d88test::runOnBytes(container_, {"-p"}, dir_.path().u8string(), piped.file("out"));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, std::string(printed.begin(), printed.end()));

  // -j: one JSON line per file.
  result = run({"-l", "-j"});
  for (const File& file : sample.files) {
    EXPECT_NE(result.out.find("\"name\":\"" + file.name + "\""), std::string::npos) << result.out;
  }
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'),
            static_cast<long>(sample.files.size()));

  // --info names the file system and creates nothing.
  result = run({"--info"});
  EXPECT_NE(result.out.find(sample.fileSystem), std::string::npos) << result.out;
  EXPECT_TRUE(created().empty());

  // The run writes every file, byte for byte, and lists them as -l does.
  result = run({"-d", "out"});
  EXPECT_EQ(result.out, listing);
  for (const File& file : sample.files) {
    const std::filesystem::path path =
        dir_.path() / "out" / std::filesystem::u8path(file.hostName());
    EXPECT_EQ(d88test::readFile(path.u8string()), file.bytes) << file.hostName();
  }

  // --raw writes the image whole, every file's bytes inside it.
  result = run({"--raw", "-d", "raw"});
  const std::optional<Bytes> raw = d88test::readFile((dir_.path() / "raw" / "01.img").u8string());
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(raw->size(), sample.rawSize);
  for (const File& file : sample.files) {
    EXPECT_NE(std::search(raw->begin(), raw->end(), file.bytes.begin(), file.bytes.end()),
              raw->end())
        << file.name;
  }
}

// -q leaves standard output to -p's bytes and -j's objects in every mode;
// -x leaves out what it matches in every mode that walks entries, also
// where a NAME chose it.
TEST_P(EveryModeTest, QuietAndExcluded) {
  const Sample& sample = GetParam();
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-q", "-l"}, {"-q", "-t"}, {"-q", "-d", "quiet"},
        {"-q", "--info", "-v"}, {"-q", "--raw", "-d", "rawquiet"}}) {
    EXPECT_EQ(run(options).out, "") << ::testing::PrintToString(options);
  }
  EXPECT_EQ(run({"-q", "-l", "-j", "-v"}).out, run({"-l", "-j", "-v"}).out);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "rawquiet" / "01.img"));
  const std::string listing = run({"-l"}).out;
  const File& left = sample.files.front();
  const std::string withoutIt = listing.substr(listing.find('\n') + 1);
  EXPECT_EQ(run({"-l", "-x", left.posixName}).out, withoutIt);
  EXPECT_EQ(run({"-x", "NOTHING", "-x", left.posixName, "-d", "out"}).out, withoutIt);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out" / left.posixName));
  // '*' never matches '/', which a BASIC disk's name may hold.
  EXPECT_EQ(run({"-x*", "-x", "*/*", "-t"}).out, kTestSound);
  const d88test::TempDir piped;
  d88test::ToolRun result =
      d88test::runOnBytes(container_, {"-p", "-x", left.posixName}, dir_.path().u8string(),
                          piped.file("out"));
  Bytes rest;
  for (const File& file : sample.files) {
    if (&file != &left) rest = concat(rest, file.bytes);
  }
  EXPECT_EQ(result.out, std::string(rest.begin(), rest.end()));
  result = d88test::runTool({"d88unpack", "-l", "-x", left.posixName, container_, left.posixName},
                            dir_.path().u8string());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, d88test::formatted(kNoMatch, left.posixName.c_str()));
}

// The record of `image` whose data begins with `bytes`.
d88test::SectorRecord* recordHolding(d88test::Image& image, const Bytes& bytes) {
  for (auto& track : image.tracks) {
    for (d88test::SectorRecord& record : track.second) {
      if (record.data.size() >= bytes.size() &&
          std::equal(bytes.begin(), bytes.end(), record.data.begin())) {
        return &record;
      }
    }
  }
  return nullptr;
}

// A file whose bytes come from records the image lacks, or holds with a
// read-error status, is reported in every mode that reads it, written as
// the records hold it (zeros where they are missing), status 2. The
// deleted-data mark is no read error.
TEST(DamagedRecordsTest, ReportedInEveryModeThatReadsThem) {
  d88test::FatVolume volume;
  volume.storeFile({12}, text("sound\n"));
  volume.storeFile({27}, text("gone\n"));              // track 5, record 1
  volume.storeFile({32, 33}, Bytes(1500, 'b'));        // track 6, records 1 and 2
  volume.storeFile({37}, text("id error\n"));          // track 7, record 1
  volume.storeFile({42}, text("marked\n"));            // track 8, record 1
  volume.setEntry(0, d88test::directoryEntry("SOUND", "", 0x20, 12, 6));
  volume.setEntry(1, d88test::directoryEntry("GONE", "", 0x20, 27, 5));
  volume.setEntry(2, d88test::directoryEntry("BAD", "", 0x20, 32, 1500));
  volume.setEntry(3, d88test::directoryEntry("ID", "", 0x20, 37, 9));
  volume.setEntry(4, d88test::directoryEntry("MARK", "", 0x20, 42, 7));
  d88test::Image image = volume.image();
  image.tracks.erase(5);
  image.tracks[6][0].status = 0xB0;
  image.tracks[6][1].status = 0xB0;
  image.tracks[7][0].status = 0xA0;
  image.tracks[8][0].status = 0x10;
  const d88test::TempDir dir;
  const std::string container = dir.file("disk.d88");
  d88test::writeFile(container, d88test::buildImage(image));
  const std::string reported = d88test::formatted(kDamagedRecords, "GONE", 1, 0) +
                               d88test::formatted(kDamagedRecords, "BAD", 0, 2) +
                               d88test::formatted(kDamagedRecords, "ID", 0, 1);

  d88test::ToolRun run = d88test::runOn(container, {"-d", "out"}, dir.path().u8string());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, reported);
  EXPECT_EQ(d88test::readFile(dir.file("out/GONE")), Bytes(5, 0));
  EXPECT_EQ(d88test::readFile(dir.file("out/BAD")), Bytes(1500, 'b'));
  EXPECT_EQ(d88test::readFile(dir.file("out/MARK")), text("marked\n"));

  run = d88test::runOn(container, {"-j", "-d", "json"}, dir.path().u8string());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, reported);
  for (const char* result : {
           "\"name\":\"SOUND\"", "\"result\":\"extracted\",\"bytes\":6}",
           "\"result\":\"damaged\",\"bytes\":5,\"missingRecords\":1,\"badRecords\":0}",
           "\"result\":\"damaged\",\"bytes\":1500,\"missingRecords\":0,\"badRecords\":2}",
           "\"result\":\"damaged\",\"bytes\":9,\"missingRecords\":0,\"badRecords\":1}",
           "\"result\":\"extracted\",\"bytes\":7}"}) {
    EXPECT_NE(run.out.find(result), std::string::npos) << result << "\n" << run.out;
  }

  run = d88test::runOnBytes(container, {"-p"}, dir.path().u8string(), dir.file("piped"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, reported);
  EXPECT_EQ(run.out, "sound\n" + std::string(5, '\0') + std::string(1500, 'b') +
                         "id error\nmarked\n");

  run = d88test::runOn(container, {"-t"}, dir.path().u8string());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, d88test::formatted(kUnreadSector, "GONE", 1, 5, 1) +
                         d88test::formatted(kReadErrorSector, "BAD", 1, 6, 1) +
                         d88test::formatted(kReadErrorSector, "BAD", 1, 6, 2) +
                         d88test::formatted(kReadErrorSector, "ID", 1, 7, 1));
  EXPECT_NE(run.out.find(d88test::formatted(kTestSummary, 3, 4, 0)), std::string::npos)
      << run.out;

  // -l reads no file's bytes: it lists them as on a sound disk.
  run = d88test::runOn(container, {"-l"}, dir.path().u8string());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

// The same for a disk read through its boot record, whose sectors are read
// into an image of their own: a read error of a file's record is reported,
// and -t names the record.
TEST(DamagedRecordsTest, ReadErrorOnADiskWithABootRecord) {
  d88test::Image image = d88test::pc98Volume();
  d88test::SectorRecord* const record = recordHolding(image, text("hello, 2HD\n"));
  ASSERT_NE(record, nullptr);
  record->status = 0xB0;
  const d88test::TempDir dir;
  const std::string container = dir.file("disk.d88");
  d88test::writeFile(container, d88test::buildImage(image));
  d88test::ToolRun run = d88test::runOn(container, {"-j", "-d", "out"}, dir.path().u8string());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, d88test::formatted(kDamagedRecords, "HELLO.TXT", 0, 1));
  EXPECT_NE(run.out.find("\"result\":\"damaged\",\"bytes\":11,\"missingRecords\":0,"
                         "\"badRecords\":1}"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(d88test::readFile(dir.file("out/HELLO.TXT")), text("hello, 2HD\n"));
  run = d88test::runOn(container, {"-t"}, dir.path().u8string());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, d88test::formatted(kReadErrorSector, "HELLO.TXT", 1, int{record->c} * 2 +
                                                                          record->h,
                                        int{record->r}));
}

// A PC-98 disk that lost a record of its first track, or whose boot record
// is renumbered, is never the fixed geometry's empty volume: each mode
// either reads it by its boot record or media byte, or reports it read by
// no file system; -t never calls it sound without a directory read.
TEST(DamagedRecordsTest, FirstTrackRecordLostOrRenumbered) {
  const d88test::TempDir dir;
  const std::string container = dir.file("disk.d88");
  const std::string listed = "HELLO.TXT          11 1991/02/03 04:05:06 A    \n";
  const std::string bootRecord =
      d88test::formatted(kUnreadSector, kSystemRecordLabel, 1, 0, 1);
  const auto unread = [](int records) {
    return d88test::formatted(kUnreadImage, 1,
                              d88test::formatted(kTrackRecords, std::to_string(records).c_str(),
                                                 "1024")
                                  .c_str());
  };
  const struct {
    const char* what;
    std::function<void(d88test::Image&)> change;
    bool read;  // by the boot record, or the media byte
    // What -t reports where it is read: the record lost.
    std::string reported;
  } cases[] = {
      {"record 1 gone",
       [](d88test::Image& image) { image.tracks[0].erase(image.tracks[0].begin()); }, true,
       bootRecord},
      {"record 1 as 9", [](d88test::Image& image) { image.tracks[0][0].r = 9; }, true, bootRecord},
      {"record 1 as 0", [](d88test::Image& image) { image.tracks[0][0].r = 0; }, true, bootRecord},
      {"record 3 gone",
       [](d88test::Image& image) { image.tracks[0].erase(image.tracks[0].begin() + 2); }, true,
       d88test::formatted(kUnreadSector, "FAT", 1, 0, 3)},
      {"record 8 gone", [](d88test::Image& image) { image.tracks[0].pop_back(); }, false, ""},
  };
  for (const auto& c : cases) {
    d88test::Image image = d88test::pc98Volume();
    c.change(image);
    d88test::writeFile(container, d88test::buildImage(image));
    const d88test::ToolRun test = d88test::runOn(container, {"-t"}, dir.path().u8string());
    EXPECT_EQ(test.status, 2) << c.what;
    EXPECT_EQ(test.out.find(kTestSound), std::string::npos) << c.what << "\n" << test.out;
    const d88test::ToolRun list = d88test::runOn(container, {"-l"}, dir.path().u8string());
    if (c.read) {
      EXPECT_EQ(test.err, c.reported) << c.what;
      EXPECT_EQ(list.out, listed) << c.what;
      EXPECT_EQ(list.status, 0) << c.what;
    } else {
      EXPECT_EQ(test.err, unread(7)) << c.what;
      EXPECT_EQ(list.err, unread(7)) << c.what;
      EXPECT_EQ(list.out, "") << c.what;
      EXPECT_EQ(list.status, 2) << c.what;
    }
  }
  // Whichever record of the first track is gone, -t finds damage.
  for (size_t record = 0; record < 8; ++record) {
    d88test::Image image = d88test::pc98Volume();
    image.tracks[0].erase(image.tracks[0].begin() + static_cast<long>(record));
    d88test::writeFile(container, d88test::buildImage(image));
    const d88test::ToolRun test = d88test::runOn(container, {"-t"}, dir.path().u8string());
    EXPECT_EQ(test.status, 2) << record;
    EXPECT_EQ(test.out.find(kTestSound), std::string::npos) << record << "\n" << test.out;
  }
}

// A container cut inside a later image's header: every mode says the image
// is cut short, with what it lacks (the header's rest, or what its size
// field gives once the cut leaves it whole), status 2; the image before is
// read as ever, and -t's verdict counts the cut image.
TEST(CutContainerTest, ACutInsideAHeaderIsReportedInEveryMode) {
  d88test::FatVolume volume;
  volume.addFile("A", "TXT", text("first\n"));
  const Bytes first = d88test::buildImage(volume.image());
  const Bytes second = d88test::buildImage(volume.image());
  const int64_t secondSize = static_cast<int64_t>(second.size());
  const d88test::TempDir dir;
  const std::string container = dir.file("disk.d88");
  const std::string listing = "A.TXT               6 1980/00/00 00:00:00 A    \n";
  // 0x1C is where the size field begins: a cut before its end leaves the
  // header's rest lacking.
  for (const int64_t kept : {int64_t{1}, int64_t{0x1B}, int64_t{0x1E}, int64_t{0x20},
                             int64_t{0x2AF}}) {
    Bytes bytes = first;
    bytes.insert(bytes.end(), second.begin(), second.begin() + kept);
    d88test::writeFile(container, bytes);
    const int64_t lacking = (kept >= 0x20 ? secondSize : 0x2B0) - kept;
    const std::string cut =
        d88test::formatted(kCutShortImage, 2, std::to_string(lacking).c_str());
    for (const std::vector<std::string>& options :
         std::vector<std::vector<std::string>>{{"-l"}, {"-l", "-j"}, {"-d", "out"}, {"-p"},
                                               {"--raw", "-d", "raw"}, {"--info"}}) {
      const d88test::ToolRun run = d88test::runOn(container, options, dir.path().u8string());
      EXPECT_EQ(run.status, 2) << kept << " " << ::testing::PrintToString(options);
      EXPECT_EQ(run.err, cut) << kept << " " << ::testing::PrintToString(options);
    }
    const d88test::ToolRun test = d88test::runOn(container, {"-t"}, dir.path().u8string());
    EXPECT_EQ(test.status, 2);
    EXPECT_EQ(test.err, cut);
    EXPECT_EQ(test.out, listing + d88test::formatted(kTestSummaryCut, 0, 0, 0, 1)) << kept;
  }
  // Cut where an image ends: nothing is missing.
  d88test::writeFile(container, first);
  const d88test::ToolRun whole = d88test::runOn(container, {"-t"}, dir.path().u8string());
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.out, listing + kTestSound);
}

INSTANTIATE_TEST_SUITE_P(Samples, EveryModeTest, ::testing::ValuesIn(samples()),
                         [](const ::testing::TestParamInfo<Sample>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace d88unpack
