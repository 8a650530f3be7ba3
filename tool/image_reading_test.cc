// End to end: which file system each image is read with, files that are no
// container, images no file system reads, and -f.
#include "tool/image_reading.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <utility>

#include "testing/boot_image.h"
#include "testing/d88_builder.h"
#include "testing/fat_volume.h"
#include "testing/formatted.h"
#include "testing/run_tool.h"
#include "testing/temp_dir.h"
#include "tool/archive_run.h"
#include "tool/messages.h"

namespace d88unpack {
namespace {

using d88test::formatted;
using d88test::text;

using d88test::Bytes;
using d88test::FatVolume;

// An image of 16 records of 256 bytes on each of 80 tracks, as most disks
// of other systems are, holding nothing any file system here reads.
d88test::Image records256() {
  d88test::Image image;
  for (int slot = 0; slot < 80; ++slot) {
    for (int r = 1; r <= 16; ++r) {
      d88test::SectorRecord record;
      record.c = static_cast<uint8_t>(slot / 2);
      record.h = static_cast<uint8_t>(slot % 2);
      record.r = static_cast<uint8_t>(r);
      record.n = 1;
      record.data.assign(256, 0xE5);
      image.tracks[slot].push_back(record);
    }
  }
  return image;
}

// The same image with a track table of 160 entries: the first track right
// after entry 159, every offset 16 bytes lower.
Bytes withShortTable(const d88test::Image& image) {
  Bytes bytes = d88test::buildImage(image);
  for (size_t slot = 0; slot < 160; ++slot) {
    const size_t at = 0x20 + 4 * slot;
    const uint32_t offset = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16;
    if (offset != 0) d88test::putLe32(bytes, at, offset - 16);
  }
  bytes.erase(bytes.begin() + 0x2A0, bytes.begin() + 0x2B0);
  d88test::putLe32(bytes, 0x1C, static_cast<uint32_t>(bytes.size()));
  return bytes;
}

class ImageReadingTest : public ::testing::Test {
 protected:
  ImageReadingTest() { std::filesystem::create_directory(work_); }

  d88test::ToolRun run(const Bytes& container, std::vector<std::string> options) {
    d88test::writeFile(input_, container);
    return d88test::runOn(input_, std::move(options), work_.string());
  }
  std::vector<std::string> workEntries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(work_)) {
      names.push_back(std::filesystem::relative(e.path(), work_).generic_u8string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  void clearWork() {
    std::filesystem::remove_all(work_);
    std::filesystem::create_directory(work_);
  }

  d88test::TempDir root_;
  const std::filesystem::path work_ = root_.path() / "work";
  const std::string input_ = root_.file("input.d88");
};

// A file that is no D88 container gets one message and status 1 in every
// mode, and nothing is created, not even the -d directory.
TEST_F(ImageReadingTest, RefusesWhatIsNoContainer) {
  FatVolume volume;
  volume.addFile("A", "TXT", text("a"));
  std::string passwd;
  while (passwd.size() < 2000) passwd += "root:x:0:0:root:/root:/bin/bash\n";
  Bytes zip = text("PK\x03\x04");
  zip.resize(1200, 0x11);
  Bytes smallSize = d88test::buildImage(volume.image());
  d88test::putLe32(smallSize, 0x1C, 687);
  d88test::Image late = volume.image();
  late.trackOffsets[0] = 0x2C0;  // the first track is not after the table
  const struct {
    const char* what;
    Bytes container;
  } refused[] = {
      {"an empty file", {}},
      {"687 bytes", Bytes(687, 0)},
      {"a text file", text(passwd)},
      {"an image size below a header", smallSize},
      {"a first track past the table", d88test::buildImage(late)},
  };
  const std::vector<std::vector<std::string>> modes = {
      {}, {"-l"}, {"-t", "-v"}, {"-p"}, {"--raw", "-d", "out"}, {"-d", "out", "-j", "-v"}};
  for (const auto& c : refused) {
    for (const auto& mode : modes) {
      const d88test::ToolRun result = run(c.container, mode);
      EXPECT_EQ(result.status, 1) << c.what << " " << mode.size();
      EXPECT_EQ(result.out, "") << c.what;
      EXPECT_EQ(result.err, formatted(kNotDiskImage, input_.c_str())) << c.what;
      EXPECT_TRUE(workEntries().empty()) << c.what;
    }
  }
  // A file that begins as a zip does is a damaged archive where the build
  // reads them (archive_run_test.cc); elsewhere it is refused, with a word
  // on why.
  if (!buildReadsArchives()) {
    for (const auto& mode : modes) {
      const d88test::ToolRun result = run(zip, mode);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, formatted(kNotDiskImage, input_.c_str()) +
                                formatted(kArchivesNotBuilt, input_.c_str()));
      EXPECT_TRUE(workEntries().empty());
    }
  }

  // Tables of 164 and of 160 entries pass, and so does a blank disk's.
  d88test::Image negative = volume.image();
  negative.trackOffsets[100] = -5;  // only positive entries count
  const std::string listing = "A.TXT               1 1980/00/00 00:00:00 A    \n";
  const struct {
    const char* what;
    Bytes container;
    std::string out;
    int status;
  } passed[] = {
      {"164 entries", d88test::buildImage(volume.image()), listing, 0},
      {"160 entries", withShortTable(volume.image()), listing, 0},
      {"a negative entry", d88test::buildImage(negative), listing, 0},
      {"a blank disk", d88test::buildImage(d88test::Image()), "", 2},
  };
  for (const auto& c : passed) {
    const d88test::ToolRun result = run(c.container, {"-l"});
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.err;
    EXPECT_EQ(result.out, c.out) << c.what;
  }
}

// An image that nothing but the fixed geometry bids on and that delivers
// none of its system records is reported and not listed; it is still loaded,
// so what a later image lacks comes from the images before, as ever.
TEST_F(ImageReadingTest, SkipsWhatNoFileSystemReadsAndCarriesOverAcrossIt) {
  FatVolume first;
  first.addFile("FIRST", "TXT", text("first"));
  d88test::Image third = FatVolume().image();
  third.tracks[1].resize(2);  // no directory records: the first image's
  const Bytes container =
      d88test::buildContainer({first.image(), records256(), third, d88test::Image()});
  const std::string line = "FIRST.TXT           5 1980/00/00 00:00:00 A    \n";
  const std::string reports =
      formatted(kUnreadImage, 2, formatted(kTrackRecords, "16", "256").c_str()) +
      formatted(kUnreadImage, 4, kNoRecords);
  
  d88test::ToolRun result = run(container, {});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, line + line);
  EXPECT_EQ(result.err, reports);
  EXPECT_EQ(workEntries(), (std::vector<std::string>{"FIRST.TXT"}));
  clearWork();
  result = run(container, {"-l"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, line + line);
  EXPECT_EQ(result.err, reports);
  // -t never passes such an image; the third image's missing directory
  // records are reported besides.
  result = run(container, {"-t"});
  EXPECT_EQ(result.status, 2);
  // The verdict counts the images no file system reads.
  EXPECT_EQ(result.out.substr(result.out.rfind(line) + line.size()),
            formatted(kTestSummary, 0, 3, 2));
  EXPECT_EQ(result.err.find(formatted(kUnreadImage, 2, formatted(kTrackRecords, "16", "256").c_str())),
            0u);

  // -f fixed reads every image, as the fixed geometry always has.
  result = run(container, {"-l", "-f", "fixed"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, line + line + line + line);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(workEntries().empty());
}

// A volume its boot sector describes is read without -b, and the -v line
// says how; -f holds every image to one file system.
TEST_F(ImageReadingTest, ReadsEachImageWithTheFileSystemThatBidsHighest) {
  FatVolume fixed;
  fixed.addFile("OLD", "TXT", text("old"));
  d88test::Image pc98 = d88test::pc98Volume();
  pc98.name = "PC98";
  const Bytes container = d88test::buildContainer({fixed.image("FIXED"), pc98});
  const std::string oldLine = "OLD.TXT             3 1980/00/00 00:00:00 A    \n";
  const std::string helloLine = "HELLO.TXT          11 1991/02/03 04:05:06 A    \n";
  const std::string bootLabel = std::string("2HD, ") + kBootGeometryLabel + " 77x2x8x1024";

  d88test::ToolRun result = run(container, {"-v"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, formatted(kImageLineFormat, 1, "FIXED", "2D") + oldLine +
                            formatted(kImageLineFormat, 2, "PC98", bootLabel.c_str()) +
                            helloLine);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(d88test::readFile((work_ / "HELLO.TXT").string()), text("hello, 2HD\n"));

  result = run(container, {"-l", "-v", "-f", "fixed", "-i", "1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, formatted(kImageLineFormat, 1, "FIXED",
                                  (std::string("2D, ") + kFixedGeometryLabel + " 40x2x5x1024")
                                      .c_str()) +
                            oldLine);

  result = run(container, {"-l", "-f", "fat"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, helloLine);
  EXPECT_EQ(result.err, formatted(kNotThisFileSystem, 1, "fat"));

  result = run(container, {"-l", "-v", "-j", "-i", "2"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("\"media\":\"2HD\",\"fileSystem\":{\"name\":\"fat\",\"geometry\":"
                            "{\"cylinders\":77,\"heads\":2,\"sectorsPerTrack\":8,"
                            "\"sectorSize\":1024},\"bid\":30,\"reason\":\"boot sector "
                            "77x2x8x1024, FAT begins FE FF FF\"}}\n"),
            std::string::npos)
      << result.out;

  // --raw writes each image in the geometry it was read with.
  result = run(container, {"--raw", "-d", "raw"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "01.img 409600\n02.img 1261568\n");
}

// A container cut short (a download that stopped) is damage in every mode,
// reported once for each image the file ends too soon for.
TEST_F(ImageReadingTest, CutShortInEveryMode) {
  const std::optional<Bytes> sample =
      d88test::readFile(std::string(D88UNPACK_SOURCE_DIR) + "/examples/sample.d88");
  ASSERT_TRUE(sample.has_value());
  const Bytes pc98 = d88test::buildImage(d88test::pc98Volume());
  const auto cut = [](const Bytes& bytes, size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
  };
  const struct {
    const char* what;
    Bytes container;
    int image;
    size_t lacking;
  } cases[] = {
      {"the sample's last record short", cut(*sample, sample->size() - 1), 2, 1},
      {"the sample's second image half gone", cut(*sample, sample->size() - 200000), 2, 200000},
      {"a 2HD volume cut in half", cut(pc98, pc98.size() / 2), 1, pc98.size() - pc98.size() / 2},
  };
  const std::vector<std::vector<std::string>> modes = {
      {}, {"-l"}, {"-t"}, {"-p"}, {"--raw", "-d", "raw"}, {"--info"}, {"-l", "-j"}};
  for (const auto& c : cases) {
    for (const auto& mode : modes) {
      clearWork();
      const d88test::ToolRun result = run(c.container, mode);
      EXPECT_EQ(result.status, 2) << c.what << " " << (mode.empty() ? "" : mode[0]);
      const std::string report =
          formatted(kCutShortImage, c.image, std::to_string(c.lacking).c_str());
      EXPECT_NE(result.err.find(report), std::string::npos) << c.what << "\n" << result.err;
      EXPECT_EQ(result.err.find(report), result.err.rfind(report)) << c.what;
    }
  }
  // -t's verdict counts the image.
  const d88test::ToolRun test = run(cases[0].container, {"-t", "-j"});
  EXPECT_NE(test.out.find(",\"cutShortImages\":1}"), std::string::npos) << test.out;
}

}  // namespace
}  // namespace d88unpack
