// End to end: --info on crafted images, one irregularity each, and on the
// sample; --raw of images no file system reads; disks recognised, not read.
#include "tool/info_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <utility>

#include "testing/d88_builder.h"
#include "testing/fat_volume.h"
#include "testing/formatted.h"
#include "testing/hubasic_disk.h"
#include "testing/run_tool.h"
#include "testing/temp_dir.h"
#include "tool/messages.h"
#include "tool/run_support.h"

namespace d88unpack {
namespace {

using d88test::formatted;

using d88test::Bytes;
using d88test::Image;

// A disk of 256-byte records on tracks 0 to 3, of no file system read here.
Image records256(uint8_t fill) {
  Image image;
  for (int slot = 0; slot < 4; ++slot) {
    for (int r = 1; r <= 16; ++r) {
      d88test::SectorRecord record;
      record.c = static_cast<uint8_t>(slot / 2);
      record.h = static_cast<uint8_t>(slot % 2);
      record.r = static_cast<uint8_t>(r);
      record.n = 1;
      record.data.assign(256, fill);
      image.tracks[slot].push_back(record);
    }
  }
  return image;
}

class InfoTest : public ::testing::Test {
 protected:
  InfoTest() { std::filesystem::create_directory(work_); }

  d88test::ToolRun run(const Bytes& container, std::vector<std::string> options) {
    d88test::writeFile(input_, container);
    return d88test::runOn(input_, std::move(options), work_.string());
  }
  // The "irregularities" array of the JSON object --info prints.
  static std::string irregularities(const std::string& out) {
    const size_t from = out.find("\"irregularities\":");
    if (from == std::string::npos) return "";
    return out.substr(from + 17, out.find(']', from) - from - 16);
  }

  d88test::TempDir root_;
  const std::filesystem::path work_ = root_.path() / "work";
  const std::string input_ = root_.file("input.d88");
};

TEST_F(InfoTest, EveryIrregularityWithItsTrackAndRecord) {
  const Image sound = d88test::FatVolume().image();
  const auto with = [&](const std::function<void(Image&)>& change) {
    Image image = sound;
    change(image);
    return d88test::buildImage(image);
  };
  // Bytes of the header of record `index` of slot `slot`.
  const auto headerAt = [&](int slot, int index) {
    return static_cast<size_t>(d88test::laidOutTrackOffset(sound, slot)) +
           static_cast<size_t>(index) * (16 + 1024);
  };
  Bytes deleted = d88test::buildImage(sound);
  deleted[headerAt(4, 2) + 7] = 0x10;
  Bytes status = d88test::buildImage(sound);
  status[headerAt(4, 0) + 8] = 0xB0;
  Bytes cut = d88test::buildImage(sound);
  cut.resize(cut.size() - 100);
  const struct {
    const char* what;
    Bytes container;
    std::string found;
  } cases[] = {
      {"sound", d88test::buildImage(sound), ""},
      {"a track absent", with([](Image& i) { i.tracks.erase(7); }),
       "{\"track\":7,\"record\":null,\"kind\":\"trackAbsent\"}"},
      {"a track empty", with([](Image& i) { i.tracks[79].clear(); }),
       "{\"track\":79,\"record\":null,\"kind\":\"trackEmpty\"}"},
      {"records out of order", with([](Image& i) { std::swap(i.tracks[4][1], i.tracks[4][2]); }),
       "{\"track\":4,\"record\":2,\"kind\":\"outOfOrder\"}"},
      {"a duplicate ID", with([](Image& i) { i.tracks[4][2].r = 2; }),
       "{\"track\":4,\"record\":2,\"kind\":\"duplicateId\"}"},
      {"an ID of another cylinder", with([](Image& i) { i.tracks[4][0].c = 9; }),
       "{\"track\":4,\"record\":1,\"kind\":\"foreignId\",\"cylinder\":9,\"head\":0}"},
      {"a size code that differs", with([](Image& i) { i.tracks[4][0].n = 2; }),
       "{\"track\":4,\"record\":1,\"kind\":\"sizeMismatch\",\"sizeCode\":2,\"dataSize\":1024}"},
      {"a deleted-data mark", deleted, "{\"track\":4,\"record\":3,\"kind\":\"deletedMark\"}"},
      {"a read error kept", status,
       "{\"track\":4,\"record\":1,\"kind\":\"status\",\"status\":176}"},
      {"data cut short", cut,
       "{\"track\":79,\"record\":5,\"kind\":\"cutShort\",\"held\":924,\"dataSize\":1024}"},
      {"a sector count that disagrees", with([](Image& i) { i.tracks[4][0].sectorCount = 4; }),
       "{\"track\":4,\"record\":null,\"kind\":\"countMismatch\",\"sectorCount\":4,"
       "\"records\":5}"},
  };
  for (const auto& c : cases) {
    const d88test::ToolRun result = run(c.container, {"--info", "-j"});
    // A file cut short is reported as such too, and is damage.
    const bool cutShort = std::string(c.what) == "data cut short";
    EXPECT_EQ(result.status, cutShort ? 2 : 0) << c.what;
    EXPECT_EQ(result.err, cutShort ? formatted(kCutShortImage, 1, "100") : "") << c.what;
    EXPECT_EQ(irregularities(result.out), "[" + c.found + "]") << c.what;
  }
  // The lines say the same, with the track and the record.
  const d88test::ToolRun lines = run(cases[8].container, {"--info"});
  EXPECT_NE(lines.out.find(formatted(kInfoRecord, 4, 1, formatted(kStatus, 0xB0).c_str())),
            std::string::npos)
      << lines.out;
  EXPECT_TRUE(std::filesystem::is_empty(work_));
}

// Tracks of repeated IDs: the first 256 irregularities are listed, in the
// order of their tracks and records, and the rest counted.
TEST_F(InfoTest, TheFirstIrregularitiesListedAndTheRestCounted) {
  Image image;
  for (int slot = 0; slot < 6; ++slot) {
    for (int k = 0; k < 64; ++k) {
      d88test::SectorRecord record;
      record.c = static_cast<uint8_t>(slot / 2);
      record.h = static_cast<uint8_t>(slot % 2);
      // Slot 0: records 1 to 32 twice over; the others one ID throughout.
      record.r = static_cast<uint8_t>(slot == 0 ? k % 32 + 1 : 1);
      record.n = 1;
      record.data.assign(256, 0xE5);
      image.tracks[slot].push_back(record);
    }
  }
  // Slot 0's record 1 out of order, and 32 repeated IDs there; 63 on each
  // of the five others.
  const d88test::ToolRun json = run(d88test::buildImage(image), {"--info", "-j"});
  std::string expected = "{\"track\":0,\"record\":1,\"kind\":\"outOfOrder\"}";
  for (int k = 0; k < 255; ++k) {
    const int slot = k < 32 ? 0 : 1 + (k - 32) / 63;
    expected += ",{\"track\":" + std::to_string(slot) +
                ",\"record\":" + std::to_string(k < 32 ? k + 1 : 1) +
                ",\"kind\":\"duplicateId\"}";
  }
  EXPECT_EQ(irregularities(json.out), "[" + expected + "]");
  EXPECT_NE(json.out.find("],\"moreIrregularities\":92}"), std::string::npos) << json.out;
  const d88test::ToolRun lines = run(d88test::buildImage(image), {"--info"});
  const std::string last = formatted(kInfoRecord, 4, 1, kDuplicateId) +
                           formatted(kMoreIrregularities, 92);
  ASSERT_GE(lines.out.size(), last.size());
  EXPECT_EQ(lines.out.substr(lines.out.size() - last.size()), last);
}

TEST_F(InfoTest, TheSample) {
  const std::string sample = std::string(D88UNPACK_SOURCE_DIR) + "/examples/sample.d88";
  const d88test::ToolRun result =
      d88test::runTool({"d88unpack", "--info", "-i", "2", sample}, work_.string());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            formatted(kInfoImage, 2, "SAMPLE 2") +
                formatted(kInfoHeader, kNo, "2D", 416688) +
                formatted(kInfoFileSystem, "fixed",
                          (std::string(kFixedGeometryLabel) + " 40x2x5x1024").c_str()) +
                formatted(kInfoBids, "fat 0, hubasic 0, n88 0, fbasic 0, fixed 1") +
                formatted(kInfoGeometry, 40, 2, "5", "1024", kDoubleDensity));
  EXPECT_TRUE(std::filesystem::is_empty(work_));
  // With -v a line per track, its records as C/H/R/N.
  const d88test::ToolRun verbose =
      d88test::runTool({"d88unpack", "--info", "-v", "-i", "2", sample}, work_.string());
  EXPECT_NE(verbose.out.find(formatted(kInfoTrack, 79, "39/1/1/3 39/1/2/3 39/1/3/3 39/1/4/3 39/1/5/3")),
            std::string::npos);
}

// A disk no file system reads: --info says what it shows, the run names it,
// and --raw writes its every record.
TEST_F(InfoTest, DisksNotRead) {
  Image fBasic = records256(0x20);
  fBasic.tracks[0][2].data[0] = 'S';
  Image plain = records256(0x41);
  std::swap(plain.tracks[1][0], plain.tracks[1][5]);  // stored out of order
  plain.tracks[1][0].data.assign(256, 0x66);
  const Bytes container = d88test::buildContainer({fBasic, plain});
  const std::string track = formatted(kTrackRecords, "16", "256");
  const std::string recognised =
      formatted(kRecognised, "F-BASIC ") + ", " + track;

  d88test::ToolRun result = run(container, {"--info", "-i", "1"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.out.find(formatted(kInfoNoFileSystem, recognised.c_str())), std::string::npos)
      << result.out;
  result = run(container, {"--info", "-j", "-i", "1"});
  EXPECT_NE(result.out.find("\"fileSystem\":null,\"bids\":{\"fat\":0,\"hubasic\":0,\"n88\":0,"
                            "\"fbasic\":0,\"fixed\":1},\"recognised\":\"F-BASIC\""),
            std::string::npos)
      << result.out;

  result = run(container, {"-l"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, formatted(kUnreadRecognised, 1, "F-BASIC ", track.c_str()) +
                            formatted(kUnreadImage, 2, track.c_str()));

  result = run(container, {"--raw", "-d", "raw", "-i", "2"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "02.img 16384\n");
  const std::optional<Bytes> raw = d88test::readFile((work_ / "raw" / "02.img").string());
  ASSERT_TRUE(raw.has_value());
  // Slot 1's records sorted by R: record 6 (0x66), stored first, comes
  // sixth.
  EXPECT_EQ((*raw)[16 * 256], 0x41);
  EXPECT_EQ((*raw)[16 * 256 + 4 * 256], 0x41);
  EXPECT_EQ((*raw)[16 * 256 + 5 * 256], 0x66);
  EXPECT_EQ((*raw)[16 * 256 + 6 * 256], 0x41);
}

// The name of a recognised system sits in the Japanese texts with no stray
// space: an ASCII name is set off from the words after it, a Japanese one
// is not; the English texts space it themselves.
TEST(RecognisedLabelTest, NoStraySpace) {
  const Encoding japanese;
  EXPECT_EQ(formatted(kRecognised, recognisedLabel("F-BASIC", japanese).c_str()),
            "F-BASIC \x82\xCC\x83\x66\x83\x42\x83X\x83N\x82\xC6\x94\x46\x8E\xAF");
  EXPECT_EQ(formatted(kRecognised, recognisedLabel("boot program", japanese).c_str()),
            std::string(kBootProgramLabel) +
                "\x82\xCC\x83\x66\x83\x42\x83X\x83N\x82\xC6\x94\x46\x8E\xAF");
  const Encoding english = Encoding().inEnglish(true);
  EXPECT_EQ(formatted(english.text(kRecognised).c_str(),
                      recognisedLabel("boot program", english).c_str()),
            "boot program disk recognised");
  EXPECT_EQ(formatted(english.text(kRecognised).c_str(), recognisedLabel("MZ", english).c_str()),
            "MZ disk recognised");
}

// A Hu-BASIC disk's raw image is its 256-byte records in slot order.
TEST_F(InfoTest, RawInTheGeometryReadWith) {
  d88test::HuBasicDisk disk;
  disk.addFile(0x01, "A", "", Bytes(10, 0x61));
  const d88test::ToolRun result = run(d88test::buildImage(disk.image()), {"--raw", "-d", "raw"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "01.img 327680\n");
  const std::optional<Bytes> raw = d88test::readFile((work_ / "raw" / "01.img").string());
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ((*raw)[2 * 4096], 0x61);       // cluster 2
  EXPECT_EQ((*raw)[14 * 256 + 1], 0x8F);  // the FAT
}

}  // namespace
}  // namespace d88unpack
