// End to end: plain sector images. Each disk the builders make as a D88
// image is laid out as a plain image too, and both forms must list, extract
// and test alike; then the plain image's own paths: sizes that fit several
// geometries, --geometry, sizes of no image, its -v, -j and --info forms,
// and --raw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "d88/disk_source.h"
#include "testing/boot_image.h"
#include "testing/d88_builder.h"
#include "testing/fat_volume.h"
#include "testing/formatted.h"
#include "testing/hubasic_disk.h"
#include "testing/n88_disk.h"
#include "testing/run_tool.h"
#include "testing/temp_dir.h"
#include "tool/messages.h"

namespace d88unpack {
namespace {

using d88test::formatted;
using d88test::text;

namespace fs = std::filesystem;
using d88test::Bytes;
using d88test::Image;

Bytes pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
  return bytes;
}

// The plain form of `image` in geometry `g`: for every cylinder, head and
// record 1 to S in that order, the data of the record of that R in track
// slot 2c + h, zero-padded to the record size (zeros where there is none).
// Laid out from the builder's records, not by the tool, so that the tool's
// reading of both forms is checked against one source.
Bytes plainForm(const Image& image, const d88::PlainGeometry& g) {
  Bytes plain;
  plain.reserve(static_cast<size_t>(g.bytes()));
  for (int c = 0; c < g.cylinders; ++c) {
    for (int h = 0; h < g.heads; ++h) {
      const auto track = image.tracks.find(2 * c + h);
      for (int r = 1; r <= g.sectors; ++r) {
        Bytes data(static_cast<size_t>(g.sectorSize()), 0);
        if (track != image.tracks.end()) {
          for (const d88test::SectorRecord& record : track->second) {
            if (record.r != r) continue;
            std::copy_n(record.data.begin(), std::min(data.size(), record.data.size()),
                        data.begin());
            break;
          }
        }
        plain.insert(plain.end(), data.begin(), data.end());
      }
    }
  }
  return plain;
}

// A FAT12 volume of the boot sector `p` as its format tools write it, in
// its D88 form: in the root HELLO.TXT, BIG.BIN over three clusters (not
// contiguous), SUB holding INNER.TXT, and BROKEN.DAT, whose chain runs to a
// cluster past the volume's last, so that -t has damage to find.
Image fatDisk(const d88test::BootParameters& p) {
  const size_t sector = p.sectorSize;
  Bytes raw(static_cast<size_t>(p.totalSectors) * sector, 0);
  d88test::putBootParameters(raw, p);
  raw[510] = 0x55;
  raw[511] = 0xAA;
  const size_t rootStart = p.reservedSectors + size_t{p.fatCount} * p.sectorsPerFat;
  const size_t rootSectors = (size_t{p.rootEntries} * 32 + sector - 1) / sector;
  const size_t dataStart = rootStart + rootSectors;
  const size_t clusterSize = sector * p.sectorsPerCluster;
  const int lastCluster =
      static_cast<int>((p.totalSectors - dataStart) / p.sectorsPerCluster) + 1;
  std::map<int, uint16_t> fat = {{0, static_cast<uint16_t>(0xF00 | p.media)}, {1, 0xFFF}};
  const auto cluster = [&](int number) {
    return raw.begin() + static_cast<long>((dataStart + (number - 2) * p.sectorsPerCluster) *
                                           sector);
  };
  const auto store = [&](const std::vector<int>& chain, const Bytes& content) {
    for (size_t k = 0; k < chain.size(); ++k) {
      const size_t from = k * clusterSize;
      if (from < content.size()) {
        std::copy_n(content.begin() + static_cast<long>(from),
                    std::min(clusterSize, content.size() - from), cluster(chain[k]));
      }
      fat[chain[k]] = k + 1 < chain.size() ? static_cast<uint16_t>(chain[k + 1]) : 0xFFF;
    }
  };
  const Bytes hello = text("hello, plain\r\n");
  const Bytes big = pattern(2 * clusterSize + 100, 0x31);
  const Bytes inner = text("inside SUB\r\n");
  store({2}, hello);
  store({4, 3, 6}, big);
  store({5}, Bytes());
  store({7}, inner);
  fat[8] = static_cast<uint16_t>(lastCluster + 1);  // BROKEN.DAT leaves the volume
  const uint16_t date = d88test::fatDate(1992, 4, 5);
  const uint16_t time = d88test::fatTime(6, 7, 8);
  const Bytes root[] = {
      d88test::directoryEntry("HELLO", "TXT", 0x20, 2, static_cast<int32_t>(hello.size()), date,
                              time),
      d88test::directoryEntry("BIG", "BIN", 0x20, 4, static_cast<int32_t>(big.size()), date, time),
      d88test::directoryEntry("SUB", "", 0x10, 5, 0, date, time),
      d88test::directoryEntry("BROKEN", "DAT", 0x20, 8, static_cast<int32_t>(2 * clusterSize),
                              date, time),
  };
  for (size_t i = 0; i < 4; ++i) {
    std::copy(root[i].begin(), root[i].end(),
              raw.begin() + static_cast<long>(rootStart * sector + 32 * i));
  }
  const Bytes sub[] = {
      d88test::directoryEntry(".", "", 0x10, 5, 0, date, time),
      d88test::directoryEntry("..", "", 0x10, 0, 0, date, time),
      d88test::directoryEntry("INNER", "TXT", 0x20, 7, static_cast<int32_t>(inner.size()), date,
                              time),
  };
  for (size_t i = 0; i < 3; ++i) {
    std::copy(sub[i].begin(), sub[i].end(), cluster(5) + 32 * static_cast<long>(i));
  }
  for (int copy = 0; copy < p.fatCount; ++copy) {
    const size_t at =
        (p.reservedSectors + static_cast<size_t>(copy) * p.sectorsPerFat) * sector;
    for (const auto& [number, value] : fat) {
      const size_t byte = at + static_cast<size_t>(number) * 3 / 2;
      if (number % 2 == 0) {
        raw[byte] = static_cast<uint8_t>(value);
        raw[byte + 1] = static_cast<uint8_t>((raw[byte + 1] & 0xF0) | (value >> 8));
      } else {
        raw[byte] = static_cast<uint8_t>((raw[byte] & 0x0F) | (value << 4));
        raw[byte + 1] = static_cast<uint8_t>(value >> 4);
      }
    }
  }
  int sizeCode = 0;
  while ((128 << sizeCode) < p.sectorSize) ++sizeCode;
  return d88test::imageFromRaw(raw, p.heads, p.sectorsPerTrack, sizeCode);
}

Image huBasicDisk() {
  d88test::HuBasicDisk disk;
  disk.addFile(0x01, "GAME", "BIN", pattern(5000, 0x11), {0x88, 0x12, 0x31, 0x10, 0x20});
  disk.addFile(0x04, "NOTE", "TXT", text("a note\r\n"));
  return disk.image("HU");
}

Image n88Disk() {
  d88test::N88Disk disk;
  disk.addFile("DATA", "BIN", 0x01, pattern(3000, 0x22));
  disk.addFile("NOTE", "TXT", 0x00, text("n88 note\x1A"));
  return disk.image("N88");
}

Image fixedDisk() {
  d88test::FatVolume volume;
  volume.addFile("ONE", "TXT", text("one\r\n"), d88test::fatDate(1988, 1, 2),
                 d88test::fatTime(3, 4, 6));
  volume.addFile("TWO", "BIN", pattern(3000, 0x44));
  return volume.image("FIXED");
}

class PlainImageRunTest : public ::testing::Test {
 protected:
  // Every file under `directory` (its path from there) with its bytes.
  static std::map<std::string, Bytes> files(const fs::path& directory) {
    std::map<std::string, Bytes> found;
    for (const auto& e : fs::recursive_directory_iterator(directory)) {
      const std::string name = fs::relative(e.path(), directory).generic_u8string();
      found[name] = e.is_regular_file() ? *d88test::readFile(e.path().string()) : Bytes();
    }
    return found;
  }
  // Writes `bytes` as <root>/<form>/disk and returns the run of `options`
  // on "../disk" from the empty working directory <root>/<form>/work, so
  // that the container is named alike in every form's output.
  d88test::ToolRun runForm(const std::string& form, const Bytes& bytes,
                           std::vector<std::string> options) {
    const fs::path directory = root_.path() / form;
    fs::remove_all(directory);
    fs::create_directories(directory / "work");
    d88test::writeFile((directory / "disk").string(), bytes);
    return d88test::runOn("../disk", std::move(options), (directory / "work").string());
  }
  std::map<std::string, Bytes> made(const std::string& form) const {
    return files(root_.path() / form / "work");
  }

  d88test::TempDir root_;
};

// Both forms of each disk give the same listing, the same files byte for
// byte and the same -t verdict, whichever geometry its size fits first.
TEST_F(PlainImageRunTest, PlainFormReadsAsItsD88Form) {
  using P = d88test::BootParameters;
  const struct {
    const char* what;
    Image image;
    d88::PlainGeometry geometry;
    int status;  // of -t: 2 where there is damage
  } cases[] = {
      {"FAT 160 KB", fatDisk(P{512, 1, 1, 2, 64, 320, 0xFE, 1, 8, 1}), {40, 1, 8, 2}, 2},
      {"FAT 180 KB", fatDisk(P{512, 1, 1, 2, 64, 360, 0xFC, 2, 9, 1}), {40, 1, 9, 2}, 2},
      {"FAT 320 KB", fatDisk(P{512, 2, 1, 2, 112, 640, 0xFF, 1, 8, 2}), {40, 2, 8, 2}, 2},
      {"FAT 320 KB single-sided", fatDisk(P{512, 2, 1, 2, 112, 640, 0xFA, 1, 8, 1}),
       {80, 1, 8, 2}, 2},
      {"FAT 360 KB", fatDisk(P{512, 2, 1, 2, 112, 720, 0xFD, 2, 9, 2}), {40, 2, 9, 2}, 2},
      {"FAT 360 KB single-sided", fatDisk(P{512, 2, 1, 2, 112, 720, 0xF8, 2, 9, 1}),
       {80, 1, 9, 2}, 2},
      {"FAT 640 KB", fatDisk(P{512, 2, 1, 2, 112, 1280, 0xFB, 2, 8, 2}), {80, 2, 8, 2}, 2},
      {"FAT 720 KB", fatDisk(P{512, 2, 1, 2, 112, 1440, 0xF9, 3, 9, 2}), {80, 2, 9, 2}, 2},
      {"FAT 1.2 MB", fatDisk(P{512, 1, 1, 2, 224, 2400, 0xF9, 7, 15, 2}), {80, 2, 15, 2}, 2},
      {"FAT 1.44 MB", fatDisk(P{512, 1, 1, 2, 224, 2880, 0xF0, 9, 18, 2}), {80, 2, 18, 2}, 2},
      {"FAT 2HD", fatDisk(P{1024, 1, 1, 2, 192, 1232, 0xFE, 2, 8, 2}), {77, 2, 8, 3}, 2},
      {"FAT 2HD of the boot-image builder", d88test::pc98Volume(), {77, 2, 8, 3}, 0},
      {"Hu-BASIC", huBasicDisk(), {40, 2, 16, 1}, 0},
      {"N88-BASIC", n88Disk(), {40, 2, 16, 1}, 0},
      {"fixed geometry", fixedDisk(), {40, 2, 5, 3}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes d88 = d88test::buildImage(c.image);
    const Bytes plain = plainForm(c.image, c.geometry);
    ASSERT_EQ(static_cast<int64_t>(plain.size()), c.geometry.bytes());
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-l"}, {"-t"}, {"-t", "-j"}, {}, {"-a"}}) {
      const d88test::ToolRun fromD88 = runForm("d88", d88, options);
      const d88test::ToolRun fromPlain = runForm("plain", plain, options);
      const std::string shown = options.empty() ? "extract" : options[0];
      EXPECT_EQ(fromPlain.status, fromD88.status) << shown;
      EXPECT_EQ(fromPlain.out, fromD88.out) << shown;
      EXPECT_EQ(fromPlain.err, fromD88.err) << shown;
      EXPECT_EQ(made("plain"), made("d88")) << shown;
      if (!options.empty() && options[0] == "-t") {
        EXPECT_EQ(fromD88.status, c.status) << shown;
      }
    }
    // What was extracted: the disk's files, not an empty directory.
    EXPECT_FALSE(made("d88").empty());
    // --raw of the plain image gives back its bytes.
    const d88test::ToolRun raw = runForm("plain", plain, {"--raw"});
    EXPECT_EQ(raw.status, 0) << raw.err;
    EXPECT_EQ(raw.out, "01.img " + std::to_string(plain.size()) + "\n");
    EXPECT_EQ(raw.err, "");
    EXPECT_EQ(made("plain"), (std::map<std::string, Bytes>{{"01.img", plain}}));
  }
}

// The sample's images, written by --raw in the fixed geometry (409,600
// bytes each), read as the sample's own images are.
TEST_F(PlainImageRunTest, TheSamplesRawImagesReadAsTheSample) {
  const std::string samplePath = std::string(D88UNPACK_SOURCE_DIR) + "/examples/sample.d88";
  const Bytes sample = *d88test::readFile(samplePath);
  const d88test::ToolRun raw = runForm("d88", sample, {"--raw"});
  ASSERT_EQ(raw.status, 0) << raw.err;
  EXPECT_EQ(raw.out, "01.img 409600\n02.img 409600\n");
  const std::map<std::string, Bytes> images = made("d88");
  ASSERT_EQ(images.size(), 2u);
  for (int number = 1; number <= 2; ++number) {
    SCOPED_TRACE(number);
    const Bytes plain = images.at(formatted("%02d.img", number));
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-l"}, {"-t"}, {}}) {
      std::vector<std::string> oneImage = options;
      oneImage.insert(oneImage.end(), {"-i", std::to_string(number)});
      const d88test::ToolRun fromD88 = runForm("d88", sample, oneImage);
      const d88test::ToolRun fromPlain = runForm("plain", plain, options);
      EXPECT_EQ(fromPlain.status, 0);
      EXPECT_EQ(fromPlain.status, fromD88.status);
      EXPECT_EQ(fromPlain.out, fromD88.out);
      EXPECT_EQ(fromPlain.err, fromD88.err);
      EXPECT_EQ(made("plain"), made("d88"));
    }
  }
}

// A size that fits several geometries is read in the one whose file system
// bids: the -v line names it.
TEST_F(PlainImageRunTest, SizeOfSeveralGeometriesReadByTheFileSystemThatBids) {
  using P = d88test::BootParameters;
  const std::string boot = kBootGeometryLabel;
  const struct {
    const char* what;
    Image image;
    d88::PlainGeometry geometry;
    std::string line;  // the -v line's media part
  } cases[] = {
      {"X1 Hu-BASIC, 327,680 bytes", huBasicDisk(), {40, 2, 16, 1},
       "plain, Hu-BASIC 40x2x16x256"},
      {"N88-BASIC, 327,680 bytes", n88Disk(), {40, 2, 16, 1}, "plain, N88-BASIC 40x2x16x256, " + std::string(kDiskAttributeLabel) + " 0x00"},
      {"FAT 40x2x8x512, 327,680 bytes", fatDisk(P{512, 2, 1, 2, 112, 640, 0xFF, 1, 8, 2}),
       {40, 2, 8, 2}, "plain, " + boot + " 40x2x8x512"},
      {"FAT 80x1x8x512, 327,680 bytes", fatDisk(P{512, 2, 1, 2, 112, 640, 0xFA, 1, 8, 1}),
       {80, 1, 8, 2}, "plain, " + boot + " 80x1x8x512"},
      {"FAT 40x2x9x512, 368,640 bytes", fatDisk(P{512, 2, 1, 2, 112, 720, 0xFD, 2, 9, 2}),
       {40, 2, 9, 2}, "plain, " + boot + " 40x2x9x512"},
      {"FAT 80x1x9x512, 368,640 bytes", fatDisk(P{512, 2, 1, 2, 112, 720, 0xF8, 2, 9, 1}),
       {80, 1, 9, 2}, "plain, " + boot + " 80x1x9x512"},
      {"FAT 80x2x8x512, 655,360 bytes", fatDisk(P{512, 2, 1, 2, 112, 1280, 0xFB, 2, 8, 2}),
       {80, 2, 8, 2}, "plain, " + boot + " 80x2x8x512"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const d88test::ToolRun result = runForm("plain", plainForm(c.image, c.geometry), {"-v", "-l"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1),
              formatted(kImageLineFormat, 1, "", c.line.c_str()));
  }
}

// What -j -v, --info and --info -j say of a plain image: "source", no name,
// media or write protection, and the geometry it is read in.
TEST_F(PlainImageRunTest, JsonAndInfoOfAPlainImage) {
  const Bytes plain = plainForm(huBasicDisk(), {40, 2, 16, 1});
  const std::string fileSystem =
      "{\"name\":\"hubasic\",\"geometry\":{\"cylinders\":40,\"heads\":2,\"sectorsPerTrack\":16,"
      "\"sectorSize\":256},\"bid\":47,\"reason\":\"Hu-BASIC FAT and directory, 2 entries\"}";
  d88test::ToolRun result = runForm("plain", plain, {"-j", "-v", "-l"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1),
            "{\"container\":\"../disk\",\"image\":1,\"source\":\"plain\",\"fileSystem\":" +
                fileSystem + "}\n");
  // The D88 form says "d88", with its header's keys.
  result = runForm("d88", d88test::buildImage(huBasicDisk()), {"-j", "-v", "-l"});
  EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1),
            "{\"container\":\"../disk\",\"image\":1,\"source\":\"d88\",\"imageName\":\"HU\","
            "\"storedImageName\":\"4855\",\"media\":\"2D\",\"fileSystem\":" +
                fileSystem + "}\n");

  result = runForm("plain", plain, {"--info"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            formatted(kInfoImage, 1, "") + formatted(kInfoPlain, "40x2x16x256") +
                formatted(kInfoFileSystem, "hubasic", "Hu-BASIC 40x2x16x256") +
                formatted(kInfoBids, "fat 0, hubasic 47, n88 0, fbasic 0, fixed 1") +
                formatted(kInfoGeometry, 40, 2, "16", "256", kDoubleDensity));
  result = runForm("plain", plain, {"--info", "-j"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "{\"container\":\"../disk\",\"image\":1,\"source\":\"plain\",\"plainGeometry\":{"
            "\"cylinders\":40,\"heads\":2,\"sectorsPerTrack\":16,\"sectorSize\":256},"
            "\"size\":327680,\"fileSystem\":" +
                fileSystem +
                ",\"bids\":{\"fat\":0,\"hubasic\":47,\"n88\":0,\"fbasic\":0,\"fixed\":1},\"recognised\":null,"
                "\"firstTrack\":{\"records\":16,\"recordSizes\":[256]},\"geometry\":{"
                "\"cylinders\":40,\"heads\":2,\"recordsPerTrack\":[16],\"recordSizes\":[256],"
                "\"densities\":[\"double\"]},\"irregularities\":[]}\n");
  EXPECT_TRUE(made("plain").empty());
}

// --geometry reads a file of any size; without it a size of no known image
// is refused. A file that ends inside the geometry's last track is read as
// far as it goes and reported cut short, which every mode counts as
// something missing (status 2).
TEST_F(PlainImageRunTest, GeometryOnASizeOfNoKnownImage) {
  // 42 cylinders of 2 x 9 x 512 bytes: 387,072, in no geometry's table.
  const Image image = fatDisk(d88test::BootParameters{512, 2, 1, 2, 112, 756, 0xF9, 2, 9, 2});
  const Bytes whole = plainForm(image, {42, 2, 9, 2});
  const Bytes d88 = d88test::buildImage(image);
  const std::vector<std::string> geometry = {"--geometry", "42x2x9x512"};
  const auto with = [&](std::vector<std::string> options) {
    options.insert(options.begin(), geometry.begin(), geometry.end());
    return options;
  };

  d88test::ToolRun result = runForm("plain", whole, {});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, formatted(kNotDiskImage, "../disk"));
  EXPECT_TRUE(made("plain").empty());

  // The whole disk reads as its D88 form does.
  for (const std::vector<std::string>& options : {std::vector<std::string>{"-l"}, {"-t"}, {}}) {
    const d88test::ToolRun fromD88 = runForm("d88", d88, options);
    const d88test::ToolRun fromPlain = runForm("plain", whole, with(options));
    EXPECT_EQ(fromPlain.status, fromD88.status);
    EXPECT_EQ(fromPlain.out, fromD88.out);
    EXPECT_EQ(fromPlain.err, fromD88.err);
    EXPECT_EQ(made("plain"), made("d88"));
  }
  // "--geometry=" reads the same.
  result = runForm("plain", whole, {"--geometry=42x2x9x512", "-l"});
  EXPECT_EQ(result.out, runForm("d88", d88, {"-l"}).out);

  // 1,000 bytes short: record 8 of the last track (slot 83) held in part,
  // record 9 not at all. Nothing of the volume's files lies there.
  Bytes cut = whole;
  cut.resize(cut.size() - 1000);
  const std::string cutShort = formatted(kCutShortImage, 1, "1000");
  const d88test::ToolRun listed = runForm("d88", d88, {"-l"});
  result = runForm("plain", cut, with({"-l"}));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, listed.out);
  EXPECT_EQ(result.err, cutShort);

  const d88test::ToolRun extracted = runForm("d88", d88, {});
  result = runForm("plain", cut, with({}));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, extracted.out);
  EXPECT_EQ(result.err, cutShort + extracted.err);
  EXPECT_EQ(made("plain"), made("d88"));

  // -t: BROKEN.DAT's damage as in the D88 form, and the image cut short.
  const d88test::ToolRun tested = runForm("d88", d88, {"-t"});
  ASSERT_EQ(tested.status, 2);
  const std::string testLines =
      tested.out.substr(0, tested.out.rfind('\n', tested.out.size() - 2) + 1);
  result = runForm("plain", cut, with({"-t"}));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, testLines + formatted(kTestSummaryCut, 1, 0, 0, 1));
  EXPECT_EQ(result.err, cutShort + tested.err);

  // --info: the geometry's size, the last track's count and its record
  // held short.
  result = runForm("plain", cut, with({"--info", "-j"}));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, cutShort);
  EXPECT_NE(result.out.find("\"size\":387072,"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\"irregularities\":[{\"track\":83,\"record\":null,\"kind\":"
                            "\"countMismatch\",\"sectorCount\":9,\"records\":8},{\"track\":83,"
                            "\"record\":8,\"kind\":\"cutShort\",\"held\":24,\"dataSize\":512}]"),
            std::string::npos)
      << result.out;

  // --raw: the whole geometry, the bytes the file holds and zeros for the
  // rest, the records it lacks reported.
  result = runForm("plain", cut, with({"--raw"}));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "01.img 387072\n");
  EXPECT_EQ(result.err, cutShort + formatted(kUnreadSector, "01.img", 1, 83, 8) +
                            formatted(kUnreadSector, "01.img", 1, 83, 9));
  Bytes padded = cut;
  padded.resize(whole.size(), 0);
  EXPECT_EQ(made("plain"), (std::map<std::string, Bytes>{{"01.img", padded}}));
}

// --geometry with a D88 container is a usage error found when the file is
// opened: nothing is made, whatever the mode.
TEST_F(PlainImageRunTest, GeometryWithAD88ContainerIsRefused) {
  const Bytes d88 = d88test::buildImage(huBasicDisk());
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--raw"}, {"-l"}, {"--info"}}) {
    std::vector<std::string> given = {"--geometry", "40x2x16x256"};
    given.insert(given.end(), options.begin(), options.end());
    const d88test::ToolRun result = runForm("d88", d88, given);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, formatted(kGeometryWithD88, "../disk"));
    EXPECT_TRUE(made("d88").empty());
  }
}

}  // namespace
}  // namespace d88unpack
