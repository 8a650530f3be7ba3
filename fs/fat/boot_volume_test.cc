// Volumes read as their boot sectors describe them (-b): the parameter block
// checks, and every common floppy format checked against mtools, which makes
// the volumes and extracts them as the reference.
#include "fs/fat/boot_volume.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "testing/boot_image.h"
#include "testing/d88_builder.h"
#include "testing/formatted.h"
#include "testing/modification_time.h"
#include "testing/run_tool.h"
#include "testing/system_differences.h"
#include "testing/temp_dir.h"

namespace d88fs {
namespace fat {
namespace {

using d88test::Bytes;
namespace fs = std::filesystem;

// The boot sector of a 720 KB 2DD disk: 512-byte sectors, 2 per cluster, 1
// reserved, 2 FATs of 3 sectors, 112 root entries, 1440 sectors, media F9,
// 9 sectors per track, 2 heads.
Bytes bootSector720() {
  Bytes sector(512, 0);
  d88test::putBootParameters(sector, {512, 2, 1, 2, 112, 1440, 0xF9, 3, 9, 2});
  return sector;
}

TEST(BootGeometryTest, ReadsAUsableParameterBlock) {
  const Bytes sector = bootSector720();
  BootGeometry g;
  ASSERT_TRUE(parseBootGeometry(sector.data(), 512, 2, &g));
  EXPECT_EQ(g.rootStart(), 7);
  EXPECT_EQ(g.dataStart(), 14);
  EXPECT_EQ(g.clusterCount(), 713);
  EXPECT_EQ(g.cylinders(), 80);
  // Logical sector 9 is the first of cylinder 0, head 1; 18 of cylinder 1.
  EXPECT_EQ(g.placeOf(9).track, 1);
  EXPECT_EQ(g.placeOf(9).record, 1);
  EXPECT_EQ(g.placeOf(26).track, 2);
  EXPECT_EQ(g.placeOf(26).record, 9);
}

TEST(BootGeometryTest, RefusesParameterBlocksThatMakeNoSense) {
  const struct {
    const char* what;
    size_t offset;
    int value;  // 16 bits at offsets 11, 14, 17, 19, 22, 24, 26; 8 elsewhere
  } cases[] = {
      {"a sector size unlike the record's", 11, 1024},
      {"no sectors per cluster", 13, 0},
      {"sectors per cluster not a power of two", 13, 3},
      {"no reserved sector", 14, 0},
      {"no FAT", 16, 0},
      {"three FATs", 16, 3},
      {"no root entry", 17, 0},
      {"no sectors", 19, 0},
      {"no room for data", 19, 14},
      {"more than 82 cylinders", 19, 83 * 18},
      {"more sectors than 4 MiB", 19, 9000},
      {"a media byte below F0", 21, 0x12},
      {"no sectors per FAT", 22, 0},
      {"a FAT too small for the clusters", 22, 1},
      {"no sectors per track", 24, 0},
      {"64 sectors per track", 24, 64},
      {"three heads", 26, 3},
      {"no heads", 26, 0},
  };
  for (const auto& c : cases) {
    Bytes sector = bootSector720();
    if (c.offset == 13 || c.offset == 16 || c.offset == 21) {
      sector[c.offset] = static_cast<uint8_t>(c.value);
    } else {
      d88test::putLe16(sector, c.offset, static_cast<uint16_t>(c.value));
    }
    BootGeometry g;
    EXPECT_FALSE(parseBootGeometry(sector.data(), 512, 2, &g)) << c.what;
  }
  // More than FAT12's 4084 clusters: 1.44 MB of 128-byte sectors.
  Bytes many = bootSector720();
  d88test::putLe16(many, 11, 128);
  many[13] = 1;
  d88test::putLe16(many, 19, 11000);
  d88test::putLe16(many, 22, 60);
  d88test::putLe16(many, 24, 63);
  BootGeometry g;
  EXPECT_FALSE(parseBootGeometry(many.data(), 512, 0, &g));
}

// A long name names its file under -u and on Windows, which converts every
// name; the 8.3 name stands elsewhere. A chain into a cylinder the image
// lacks reads as zeros, and every mode says so.
TEST(BootVolumeTest, LongNamesAndMissingSectorsOnEverySystem) {
  const d88test::TempDir dir;
  const std::string container = (dir.path() / "disk.d88").u8string();
  d88test::writeFile(container, d88test::smallBootVolume());
  for (const bool utf8 : {false, true}) {
    const fs::path out = dir.path() / (utf8 ? "utf8" : "bytes");
    std::vector<std::string> argv = {"d88unpack", "-b", "-r", "-d", out.u8string(), container};
    if (utf8) argv.push_back("-u");
    const d88test::ToolRun run = d88test::runTool(argv, dir.path().u8string());
    EXPECT_EQ(run.status, 2) << utf8;
    EXPECT_NE(run.err.find("FAR: "), std::string::npos) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              // On Windows the listing shows the name files are created under.
              std::string(utf8 || d88test::kWindows ? "Long name.txt" : "LONGNA~1.TXT") +
                  "       10 1980/00/00 00:00:00 A    ")
        << utf8;
    const std::string fileName = utf8 || d88test::kWindows ? "Long name.txt" : "LONGNA~1.TXT";
    EXPECT_EQ(d88test::readFile((out / fs::u8path(fileName)).u8string()),
              Bytes({'l', 'o', 'n', 'g', ' ', 't', 'e', 'x', 't', '\n'}))
        << utf8;
    EXPECT_EQ(d88test::readFile((out / "SUB" / "B.TXT").u8string()), Bytes({'b', 'b', 'b'}));
  }
  const d88test::ToolRun test =
      d88test::runTool({"d88unpack", "-b", "-r", "-t", "-j", container}, dir.path().u8string());
  EXPECT_EQ(test.status, 2);
  EXPECT_NE(test.out.find("\"name\":\"FAR\",\"storedName\":\"464152\",\"size\":3000,\"time\":null,"
                          "\"attributes\":32,\"letters\":\"A\",\"cluster\":5,\"result\":\"broken\","
                          "\"bytes\":2048,\"missingSectors\":[{\"track\":25,\"record\":7},"
                          "{\"track\":25,\"record\":8}],\"missingRecords\":2,"
                          "\"badRecords\":0}"),
            std::string::npos)
      << test.out;
}

// Runs a shell command; false when it fails.
bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

bool haveMtools() { return shell("command -v mformat >/dev/null && command -v mcopy >/dev/null"); }

// Every file below `root` (relative path -> bytes and time); directories
// end with "/".
std::map<std::string, std::pair<Bytes, int64_t>> filesBelow(const fs::path& root) {
  std::map<std::string, std::pair<Bytes, int64_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string path = fs::relative(e.path(), root).generic_u8string();
    if (e.is_directory()) {
      files[path + "/"] = {};
    } else {
      files[path] = {*d88test::readFile(e.path().u8string()),
                     d88test::modificationTime(e.path().u8string()).value_or(-1)};
    }
  }
  return files;
}

struct Format {
  const char* what;
  int cylinders, heads, sectors, sizeCode;
  int clusterBytes;
  bool fillRoot;  // as many files as the root directory holds
};

// mformat makes the volume; mcopy puts in an empty file, a file of exactly
// one cluster and a fragmented one (written into the gap of a deleted file
// and on past the file after it), with times, and subdirectories three
// levels deep and an empty one; the image goes into a D88 container;
// `d88unpack -b -r` extracts it, and so does mcopy from the raw image, and
// the two must agree in names, bytes and times.
TEST(BootVolumeTest, CommonFormatsAgreeWithMtools) {
  D88TEST_SKIP_UNLESS_POSIX();
  if (!haveMtools()) GTEST_SKIP() << "mtools not installed";
  const Format formats[] = {
      {"2D 320 KB", 40, 2, 8, 2, 1024, true},  {"2D 360 KB", 40, 2, 9, 2, 1024, false},
      {"2DD 640 KB", 80, 2, 8, 2, 1024, false}, {"2DD 720 KB", 80, 2, 9, 2, 1024, false},
      {"2HD 1.2 MB", 77, 2, 8, 3, 2048, false}, {"2HD 1.44 MB", 80, 2, 18, 2, 512, false},
  };
  std::mt19937 random(7);
  const auto randomBytes = [&](size_t size) {
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
  };
  for (const Format& f : formats) {
    const d88test::TempDir dir;
    const fs::path source = dir.path() / "source";
    fs::create_directory(source);
    const std::string image = (dir.path() / "disk.img").string();
    const auto put = [&](const std::string& name, const Bytes& bytes) {
      d88test::writeFile((source / name).string(), bytes);
      return shell("touch -m -d '1994-07-08 09:10:12' " + (source / name).string());
    };
    ASSERT_TRUE(put("EMPTY.DAT", Bytes()));
    ASSERT_TRUE(put("ONE.BIN", randomBytes(static_cast<size_t>(f.clusterBytes))));
    ASSERT_TRUE(put("GAP.TMP", randomBytes(static_cast<size_t>(3 * f.clusterBytes))));
    ASSERT_TRUE(put("AFTER.BIN", randomBytes(static_cast<size_t>(f.clusterBytes + 7))));
    ASSERT_TRUE(put("FRAG.TXT", randomBytes(static_cast<size_t>(5 * f.clusterBytes - 100))));
    const std::string mtools = " -i " + image + " ";
    std::string make = "mformat -C" + mtools + "-t " + std::to_string(f.cylinders) + " -h " +
                       std::to_string(f.heads) + " -s " + std::to_string(f.sectors) +
                       (f.sizeCode == 3 ? " -S 3" : "") + " :: && cd " + source.string() +
                       " && mcopy -m" + mtools + "EMPTY.DAT ONE.BIN GAP.TMP AFTER.BIN :: && mdel" +
                       mtools + "::GAP.TMP && mcopy -m" + mtools + "FRAG.TXT ::" + " && mmd" +
                       mtools + "::SUB ::SUB/DEEP ::SUB/DEEP/DEEPER ::EMPTYDIR && mcopy -m" +
                       mtools + "ONE.BIN ::SUB && mcopy -m" + mtools +
                       "FRAG.TXT AFTER.BIN ::SUB/DEEP/DEEPER";
    if (f.fillRoot) {
      // 112 entries in all: four files and two directories are there.
      for (int i = 0; i < 106; ++i) {
        const std::string name = "F" + std::to_string(i) + ".TXT";
        ASSERT_TRUE(put(name, randomBytes(static_cast<size_t>(i))));
        make += " && mcopy -m" + mtools + name + " ::";
      }
    }
    ASSERT_TRUE(shell("(" + make + ") >/dev/null")) << f.what;
    const fs::path reference = dir.path() / "reference";
    fs::create_directory(reference);
    ASSERT_TRUE(shell("mcopy -s -m" + mtools + "'::*' " + reference.string())) << f.what;

    const std::optional<Bytes> raw = d88test::readFile(image);
    ASSERT_TRUE(raw.has_value());
    const std::string container = (dir.path() / "disk.d88").string();
    d88test::writeFile(container, d88test::buildImage(d88test::imageFromRaw(
                                      *raw, f.heads, f.sectors, f.sizeCode, 0x10)));
    const fs::path out = dir.path() / "out";
    const d88test::ToolRun run =
        d88test::runTool({"d88unpack", "-b", "-r", "-d", out.string(), container},
                         dir.path().string());
    EXPECT_EQ(run.status, 0) << f.what << "\n" << run.err;
    EXPECT_EQ(run.err, "") << f.what;
    EXPECT_EQ(filesBelow(out), filesBelow(reference)) << f.what;
    // Without -b the boot sector's file system bids highest and reads it
    // the same.
    const fs::path detected = dir.path() / "detected";
    const d88test::ToolRun plain = d88test::runTool(
        {"d88unpack", "-r", "-d", detected.string(), container}, dir.path().string());
    EXPECT_EQ(plain.status, 0) << f.what << "\n" << plain.err;
    EXPECT_EQ(filesBelow(detected), filesBelow(reference)) << f.what;
    // Nothing is missing: -t agrees.
    const d88test::ToolRun test =
        d88test::runTool({"d88unpack", "-b", "-r", "-t", container}, dir.path().string());
    EXPECT_EQ(test.status, 0) << f.what << "\n" << test.err;
    // And the other way round: --raw gives back mformat's image, byte for
    // byte, which mtools reads as it made it.
    const fs::path rawOut = dir.path() / "raw";
    const d88test::ToolRun rawRun = d88test::runTool(
        {"d88unpack", "--raw", "-b", "-d", rawOut.string(), container}, dir.path().string());
    EXPECT_EQ(rawRun.status, 0) << f.what << "\n" << rawRun.err;
    EXPECT_EQ(rawRun.out, "01.img " + std::to_string(raw->size()) + "\n") << f.what;
    EXPECT_EQ(d88test::readFile((rawOut / "01.img").string()), raw) << f.what;
    // Without -b too: the image is read through its boot sector all the same.
    const fs::path detectedRaw = dir.path() / "detected-raw";
    const d88test::ToolRun plainRaw = d88test::runTool(
        {"d88unpack", "--raw", "-d", detectedRaw.string(), container}, dir.path().string());
    EXPECT_EQ(plainRaw.status, 0) << f.what << "\n" << plainRaw.err;
    EXPECT_EQ(d88test::readFile((detectedRaw / "01.img").string()), raw) << f.what;
  }
}

// Long names, as mtools writes them for names that 8.3 cannot hold: under
// -u the files are created under them, as mcopy extracts them in a UTF-8
// locale; without -u the 8.3 names stand.
TEST(BootVolumeTest, LongNamesAgreeWithMtools) {
  D88TEST_SKIP_UNLESS_POSIX();
  if (!haveMtools()) GTEST_SKIP() << "mtools not installed";
  const d88test::TempDir dir;
  const fs::path source = dir.path() / "source";
  fs::create_directory(source);
  const std::string image = (dir.path() / "disk.img").string();
  const char* const names[] = {"Long File Name.txt", "\xE6\x97\xA5\xE6\x9C\xAC.text",
                               "mixed Case.Md", "SHORT.TXT"};
  std::string copy = "cd " + source.string() + " && LC_ALL=C.UTF-8 mcopy -m -i " + image;
  for (const char* name : names) {
    d88test::writeFile((source / name).string(), Bytes(3, static_cast<uint8_t>(name[0])));
    ASSERT_TRUE(shell("touch -m -d '2003-04-05 06:07:08' '" + (source / name).string() + "'"));
    copy += std::string(" '") + name + "'";
  }
  copy += " ::";
  const std::string utf8 = "LC_ALL=C.UTF-8 ";
  ASSERT_TRUE(shell("(mformat -C -i " + image + " -t 80 -h 2 -s 9 :: && " + copy + " && " + utf8 +
                    "mmd -i " + image + " '::Long Directory' && cd " + source.string() + " && " +
                    utf8 + "mcopy -m -i " + image + " 'Long File Name.txt' " +
                    "'::Long Directory/inner name.dat') >/dev/null"));
  const fs::path reference = dir.path() / "reference";
  fs::create_directory(reference);
  ASSERT_TRUE(shell(utf8 + "mcopy -s -m -i " + image + " '::*' " + reference.string()));

  const std::string container = (dir.path() / "disk.d88").string();
  d88test::writeFile(container, d88test::buildImage(d88test::imageFromRaw(
                                    *d88test::readFile(image), 2, 9, 2, 0x10)));
  const fs::path out = dir.path() / "out";
  const d88test::ToolRun run = d88test::runTool(
      {"d88unpack", "-b", "-r", "-u", "-d", out.string(), container}, dir.path().string());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(filesBelow(out), filesBelow(reference));
  // Without -u: the 8.3 names, and no long-name entry listed of its own.
  const d88test::ToolRun bytes =
      d88test::runTool({"d88unpack", "-b", "-r", "-l", container}, dir.path().string());
  EXPECT_NE(bytes.out.find("LONGFI~1.TXT"), std::string::npos);
  EXPECT_NE(bytes.out.find("LONGDI~1/INNERN~1.DAT"), std::string::npos);
  EXPECT_EQ(bytes.out.find(" V S H R"), std::string::npos);
}

// Volumes whose boot record holds no parameter block, read by their media
// byte: each layout of the table made by mformat (its media byte set in
// the parameter block and both FATs, as the format has it), the files put
// in by mcopy and taken out again as the reference; then the boot record
// is replaced by a 256-byte record of another machine's code, and the run
// must write the same files and name the media byte on its -v line. A
// valid parameter block still wins: the untouched image reads as before.
TEST(BootVolumeTest, MediaByteVolumesAgreeWithMtools) {
  D88TEST_SKIP_UNLESS_POSIX();
  if (!haveMtools()) GTEST_SKIP() << "mtools not installed";
  const struct {
    uint8_t media;
    int cylinders, heads, sectors, sizeCode, sectorsPerCluster, rootEntries, sectorsPerFat;
  } layouts[] = {
      {0xFF, 40, 2, 8, 2, 2, 112, 1}, {0xFE, 40, 1, 8, 2, 1, 64, 1},
      {0xFD, 40, 2, 9, 2, 2, 112, 2}, {0xFC, 40, 1, 9, 2, 1, 64, 2},
      {0xFE, 77, 2, 8, 3, 1, 192, 2}, {0xFB, 80, 2, 8, 2, 2, 112, 2},
      {0xF9, 80, 2, 9, 2, 2, 112, 3}, {0xF8, 80, 1, 9, 2, 2, 112, 2},
      {0xFA, 80, 1, 8, 2, 2, 112, 1},
  };
  std::mt19937 random(11);
  for (const auto& l : layouts) {
    const int sectorSize = 128 << l.sizeCode;
    const std::string geometry = std::to_string(l.cylinders) + "x" + std::to_string(l.heads) +
                                 "x" + std::to_string(l.sectors) + "x" +
                                 std::to_string(sectorSize);
    char what[16];
    std::snprintf(what, sizeof what, "%02X ", static_cast<unsigned>(l.media));
    const std::string label = what + geometry;
    const d88test::TempDir dir;
    const fs::path source = dir.path() / "source";
    fs::create_directory(source);
    Bytes big(static_cast<size_t>(3 * l.sectorsPerCluster * sectorSize + 5));
    for (uint8_t& b : big) b = static_cast<uint8_t>(random());
    d88test::writeFile((source / "BIG.BIN").string(), big);
    d88test::writeFile((source / "NOTE.TXT").string(), d88test::text("note\r\n"));
    const std::string image = (dir.path() / "disk.img").string();
    const std::string mtools = " -i " + image + " ";
    ASSERT_TRUE(shell("(mformat -C" + mtools + "-t " + std::to_string(l.cylinders) + " -h " +
                      std::to_string(l.heads) + " -s " + std::to_string(l.sectors) +
                      (l.sizeCode == 3 ? " -S 3" : "") + " -c " +
                      std::to_string(l.sectorsPerCluster) + " -r " +
                      std::to_string(l.rootEntries * 32 / sectorSize) + " -L " +
                      std::to_string(l.sectorsPerFat) + " :: && touch -m -d '1994-07-08 09:10:12' " +
                      source.string() + "/* && cd " + source.string() + " && mcopy -m" + mtools +
                      "BIG.BIN NOTE.TXT ::) >/dev/null"))
        << label;
    Bytes raw = *d88test::readFile(image);
    const int madeFat = raw[22];
    if (madeFat > l.sectorsPerFat) {
      // mformat makes no FAT shorter than 2 sectors (MSX FA): each FAT is
      // cut to the table's sectors, which hold every cluster of these few
      // files, and what follows moves up, the image padded at its end.
      const auto at = [&](int sector) { return raw.begin() + sector * sectorSize; };
      Bytes refit(at(0), at(1 + l.sectorsPerFat));
      refit.insert(refit.end(), at(1 + madeFat), at(1 + madeFat + l.sectorsPerFat));
      refit.insert(refit.end(), at(1 + 2 * madeFat), raw.end());
      refit.resize(raw.size(), 0);
      refit[22] = static_cast<uint8_t>(l.sectorsPerFat);
      raw = refit;
    }
    raw[21] = l.media;
    for (const int fat : {1, 1 + l.sectorsPerFat}) raw[static_cast<size_t>(fat * sectorSize)] = l.media;
    d88test::writeFile(image, raw);
    const fs::path reference = dir.path() / "reference";
    fs::create_directory(reference);
    ASSERT_TRUE(shell("mcopy -s -m" + mtools + "'::*' " + reference.string())) << label;

    const std::string container = (dir.path() / "disk.d88").string();
    d88test::Image untouched = d88test::imageFromRaw(raw, l.heads, l.sectors, l.sizeCode);
    d88test::Image foreign = untouched;
    d88test::SectorRecord& boot = foreign.tracks[0][0];
    boot.n = 1;
    boot.data.assign(256, 0x3E);  // another machine's boot code, no parameter block
    for (const auto& [image1, shownLabel] :
         {std::pair<const d88test::Image*, std::string>{&foreign, "\x83\x81\x83\x66\x83\x42"
                                                                   "\x83\x41\x83\x6F\x83\x43"
                                                                   "\x83\x67 " + label},
          {&untouched, "\x83u\x81[\x83g\x83Z\x83N\x83^ " + geometry}}) {
      d88test::writeFile(container, d88test::buildImage(*image1));
      const fs::path out = dir.path() / ("out" + std::to_string(image1 == &foreign));
      const d88test::ToolRun run =
          d88test::runTool({"d88unpack", "-v", "-d", out.string(), container}, dir.path().string());
      EXPECT_EQ(run.status, 0) << label << "\n" << run.err;
      EXPECT_EQ(run.err, "") << label;
      EXPECT_NE(run.out.find(", " + shownLabel + ")\n"), std::string::npos) << label << run.out;
      EXPECT_EQ(filesBelow(out), filesBelow(reference)) << label;
    }
    const d88test::ToolRun test =
        d88test::runTool({"d88unpack", "-t", "-f", "fat", container}, dir.path().string());
    EXPECT_EQ(test.status, 0) << label << "\n" << test.err;
  }
}

}  // namespace
}  // namespace fat
}  // namespace d88fs
