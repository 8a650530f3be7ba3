// d88pack writing file systems, run as a user runs it: disks formatted
// with -F, read back by d88unpack and, for FAT, by mtools and fsck.fat
// where they are installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "d88/d88_format.h"
#include "d88/d88_reader.h"
#include "testing/d88_builder.h"
#include "testing/formatted.h"
#include "testing/run_tool.h"
#include "testing/system_differences.h"
#include "testing/temp_dir.h"
#include "tool/messages.h"

namespace d88unpack {
namespace {

using d88test::Bytes;
using d88test::formatted;
using d88test::runOn;
using d88test::runPackTool;
using d88test::TempDir;
using d88test::ToolRun;

// The records of image 1 of the container at `path`, slot after slot in
// track order, joined: the sector image of a regular disk.
Bytes recordBytes(const std::string& path) {
  // A file that can't be opened, or that has no first image, gives an empty result instead of an
  // error, so callers that index the bytes check the size first. selectImage counts from 0, while
  // the tools' messages and -i count from 1.
  d88::D88Reader reader;
  Bytes bytes;
  if (!reader.open(path.c_str()) || !reader.selectImage(0)) return bytes;
  // The 256 headers are room for one slot's records, reused from slot to slot and never read here.
  // `data` is made anew for each slot, so nothing of one track can be added again with the next.
  std::vector<d88::RecordHeader> headers(256);
  for (int32_t slot = 0; slot < d88::kTrackSlots; ++slot) {
    std::vector<uint8_t> data;
    reader.readRecordHeaders(slot, headers.data(), 256, &data);
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  return bytes;
}

// Whether `program` runs here (a FAT reference tool, in the tests where it is
// installed).
bool installed(const std::string& program) {
  // Where there is no POSIX shell the answer is no, so the checks that depend on it are passed
  // over and the test still runs the rest.
  if (!D88TEST_POSIX) return false;
  // command -v searches the user's PATH, which often lacks the sbin directories where fsck.fat is
  // kept, so those two are tried by name as well. shell() adds the same two to PATH when it runs a
  // command.
  const std::string probe = "command -v " + program + " >/dev/null 2>&1 || test -x /usr/sbin/" +
                            program + " || test -x /sbin/" + program;
  return std::system(probe.c_str()) == 0;
}

// The output and status of shell command `command`.
std::string shell(const std::string& command, int* status) {
  // `*status` gets what pclose returns, which is a wait status and not the plain exit code, so
  // callers compare it with 0 and nothing else. It is -1 when the command could not be started.
  // Error output is joined to the text, so a failed expectation can print the tool's reason.
  std::string text;
#if D88TEST_POSIX
  std::FILE* const pipe = popen(("PATH=$PATH:/usr/sbin:/sbin " + command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return text;
  }
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  *status = pclose(pipe);
#else
  (void)command;
  *status = -1;
#endif
  return text;
}

// Checks the FAT sector image `image` with fsck.fat -n and mtools' mdir,
// where installed: fsck.fat finds nothing to repair, and mdir lists
// `listed` (each a line of its output, in order), or no files.
void checkWithFatTools(const std::string& image, const std::vector<std::string>& listed) {
  if (installed("fsck.fat")) {
    int status = 0;
    // -n keeps fsck.fat from changing the image, so the same file can be given to mdir afterwards.
    const std::string report = shell("fsck.fat -n '" + image + "'", &status);
    EXPECT_EQ(status, 0) << report;
    // The word is looked for besides the status, so that a report of copies that differ, such as
    // the two FATs, fails the test even if the tool ends with 0.
    EXPECT_EQ(report.find("differ"), std::string::npos) << report;
  }
  if (installed("mdir")) {
    int status = 0;
    // MTOOLS_SKIP_CHECK stops mtools from refusing a disk whose geometry it finds unusual, which
    // these formats may be to it.
    const std::string listing = shell("MTOOLS_SKIP_CHECK=1 mdir -i '" + image + "' ::", &status);
    EXPECT_EQ(status, 0) << listing;
    if (listed.empty()) {
      EXPECT_NE(listing.find("No files"), std::string::npos) << listing;
    }
    // Searching from the last match is what tests the order. A line that is not found leaves `at`
    // at npos, so the lines after it are reported missing too; the first failure is the one to
    // look at.
    size_t at = 0;
    for (const std::string& line : listed) {
      at = listing.find(line, at);
      EXPECT_NE(at, std::string::npos) << line << " in\n" << listing;
    }
  }
}

// What one -F name must produce: the geometry, the values expected in the boot sector, and the
// media byte of the container's own header. `perFat` counts sectors, `perCluster` sectors too, and
// `cylinders` is doubled for the two sides wherever a total is needed.
struct FatFormatCase {
  const char* format;
  int cylinders, sectors, sectorSize;
  int perCluster, rootEntries, perFat;
  uint8_t media, d88Media;
};

// Both the layout test and the read-back test run over these rows, so a new row is covered by
// both. For fat:2hd, 77 * 2 * 8 = 1,232 sectors of 1,024 bytes make 1,261,568 bytes; for fat:2dd,
// 80 * 2 * 8 = 1,280 sectors of 512 make 655,360.
const FatFormatCase kFatFormats[] = {
    {"fat:2hd", 77, 8, 1024, 1, 192, 2, 0xFE, 0x20},
    {"fat:2dd", 80, 8, 512, 2, 112, 2, 0xFB, 0x10},
    {"fat:720k", 80, 9, 512, 2, 112, 3, 0xF9, 0x10},
    {"fat:1440k", 80, 18, 512, 1, 224, 9, 0xF0, 0x20},
};

// Formats a disk of each kind and checks it in layers: the container's header, the boot sector's
// fields, then every byte after the boot sector, and last what d88unpack and the FAT tools make of
// it. The expected places are computed from the table row, not read from the disk, so a wrong
// field can't hide a wrong layout.
TEST(PackFormat, FatDisksHoldTheLayoutOfTheirKindAndReadBackEmpty) {
  for (const FatFormatCase& c : kFatFormats) {
    SCOPED_TRACE(c.format);
    TempDir dir;
    const ToolRun run = runPackTool({"-F", c.format, "--name", "EMPTY", "-o", "disk.d88"},
                                    dir.path().string());
    ASSERT_EQ(run.status, 0) << d88test::everything(run);
    EXPECT_EQ(run.out + run.err, "");
    // An unreadable file becomes an empty vector, which the size check turns into a test failure
    // before the header bytes are indexed.
    const Bytes container = d88test::readFile(dir.file("disk.d88")).value_or(Bytes());
    ASSERT_GT(container.size(), size_t{0x20});
    // The length is given because the string holds a zero byte: the sixth byte checks that the
    // name is ended in the header.
    EXPECT_EQ(std::string(container.begin(), container.begin() + 6), std::string("EMPTY\0", 6));
    EXPECT_EQ(container[0x1B], c.d88Media);

    const Bytes raw = recordBytes(dir.file("disk.d88"));
    const int total = c.cylinders * 2 * c.sectors;
    // This must stay an ASSERT: the lines after it index `raw` directly, and a short image would
    // be read past its end.
    ASSERT_EQ(raw.size(), size_t(total) * c.sectorSize);
    // FAT fields are little-endian and may start at odd offsets, as the sector size at 11 does, so
    // they are put together byte by byte. 1,024 is stored as 00 04.
    const auto le16 = [&](size_t at) { return raw[at] | raw[at + 1] << 8; };
    EXPECT_EQ(le16(11), c.sectorSize);
    EXPECT_EQ(raw[13], c.perCluster);
    EXPECT_EQ(le16(14), 1);
    EXPECT_EQ(raw[16], 2);
    EXPECT_EQ(le16(17), c.rootEntries);
    EXPECT_EQ(le16(19), total);
    EXPECT_EQ(raw[21], c.media);
    EXPECT_EQ(le16(22), c.perFat);
    EXPECT_EQ(le16(24), c.sectors);
    EXPECT_EQ(le16(26), 2);
    // 0x29 marks the extended boot record, which adds a serial number, a label and a type name.
    // The serial number at 39 to 42 is not compared; the label and type are, from 43.
    EXPECT_EQ(raw[38], 0x29);
    EXPECT_EQ(std::string(raw.begin() + 43, raw.begin() + 62), "NO NAME    FAT12   ");
    // The mark stands at 510 and 511 even where sectors have 1,024 bytes, so it is not at the
    // sector's end on fat:2hd.
    EXPECT_EQ(raw[510], 0x55);
    EXPECT_EQ(raw[511], 0xAA);
    // Both FATs begin with the media byte and FF FF, and are empty after it;
    // so is the root directory. The data sectors are E5.
    const int rootStart = 1 + 2 * c.perFat;
    // The root directory is rounded up to whole sectors. For fat:2hd it starts at 1 + 2 * 2 = 5
    // and its 192 * 32 = 6,144 bytes take 6 sectors, so the data starts at sector 11. For fat:2dd
    // it is 5 + 7 = 12.
    const int dataStart = rootStart + (c.rootEntries * 32 + c.sectorSize - 1) / c.sectorSize;
    for (int fat = 0; fat < 2; ++fat) {
      const size_t at = size_t(1 + fat * c.perFat) * c.sectorSize;
      EXPECT_EQ(raw[at], c.media);
      EXPECT_EQ(raw[at + 1], 0xFF);
      EXPECT_EQ(raw[at + 2], 0xFF);
    }
    // The wrong bytes are counted and compared once, so a bad disk gives one failure instead of
    // one for each of up to a million bytes.
    size_t nonZero = 0, notE5 = 0;
    for (int s = 1; s < dataStart; ++s) {
      // The first three bytes are skipped in the first sector of each FAT, as they hold the media
      // byte and FF FF checked above. Other sectors are checked from byte 0.
      for (int k = s == 1 || s == 1 + c.perFat ? 3 : 0; k < c.sectorSize; ++k) {
        nonZero += raw[size_t(s) * c.sectorSize + k] != 0;
      }
    }
    for (size_t at = size_t(dataStart) * c.sectorSize; at < raw.size(); ++at) {
      notE5 += raw[at] != 0xE5;
    }
    EXPECT_EQ(nonZero, 0u);
    EXPECT_EQ(notE5, 0u);

    const ToolRun test = runOn("disk.d88", {"-t"}, dir.path().string());
    EXPECT_EQ(test.status, 0) << d88test::everything(test);
    // --raw writes the image's sectors without the container as raw/01.img, the form that fsck.fat
    // and mtools can read.
    const ToolRun extracted = runOn("disk.d88", {"--raw", "-d", "raw"}, dir.path().string());
    ASSERT_EQ(extracted.status, 0) << d88test::everything(extracted);
    checkWithFatTools(dir.file("raw/01.img"), {});
  }
}

// A 2D disk of every record `fill`, with the given records of slots
// replaced: what a fresh Hu-BASIC or N88-BASIC disk holds.
Bytes twoDDisk(uint8_t fill, const std::vector<std::pair<int, Bytes>>& records) {
  // 80 tracks of 16 records of 256 bytes, 327,680 bytes in all. The number in each pair counts
  // records from the start of the disk, not within a track: record 592 is the first of track 37.
  // Nothing checks the bounds, so a pair must fit the disk.
  Bytes disk(size_t(80) * 16 * 256, fill);
  for (const auto& record : records) {
    std::copy(record.second.begin(), record.second.end(),
              disk.begin() + static_cast<std::ptrdiff_t>(record.first) * 256);
  }
  return disk;
}

// Builds the expected disk by hand and compares it with the formatted one byte for byte, so a
// stray byte anywhere fails, not just one in the FAT or the directory.
TEST(PackFormat, BasicDisksHoldWhatTheirMachinesFormat) {
  Bytes huFat(256, 0x00);
  // Cluster 0 leads to cluster 1, and 8F ends the chain with all 16 records of that cluster used
  // (0x80 + 16 - 1). This keeps the first two tracks, the FAT and the directory among them, from
  // being given to files.
  huFat[0] = 0x01;
  huFat[1] = 0x8F;
  // A cluster here is one track, so the disk has clusters 0 to 0x4F. The entries from 0x50 to 0x7F
  // have no track behind them and are marked used, so that none is ever taken as free.
  std::fill(huFat.begin() + 0x50, huFat.begin() + 0x80, 0x8F);
  std::vector<std::pair<int, Bytes>> huRecords = {{14, huFat}};
  // Records 16 to 31 are the directory. FF in the first byte of an entry ends it, so a new disk's
  // directory ends at its first entry.
  for (int r = 0; r < 16; ++r) huRecords.push_back({16 + r, Bytes(256, 0xFF)});

  Bytes n88Fat(256, 0xFF);
  // Clusters are 8 records, two to a track, which makes 160 on 80 tracks. FF means free, so the
  // entries from 160 on must not keep it.
  std::fill(n88Fat.begin() + 160, n88Fat.end(), 0x00);
  // Track 37 holds the directory and the FAT copies, and its clusters are 37 * 2 = 74 and 75. FE
  // keeps files off them.
  n88Fat[74] = n88Fat[75] = 0xFE;
  // The track's first 12 records are the directory and stay FF from the fill. Record 12 is zeros,
  // and records 13 to 15 hold three equal copies of the FAT.
  const int system = 37 * 16;
  const std::vector<std::pair<int, Bytes>> n88Records = {
      {system + 12, Bytes(256, 0x00)}, {system + 13, n88Fat},
      {system + 14, n88Fat}, {system + 15, n88Fat}};

  const struct {
    const char* format;
    Bytes disk;
    const char* system;
  } cases[] = {
      {"hubasic", twoDDisk(0xE5, huRecords), "hubasic"},
      {"n88", twoDDisk(0xFF, n88Records), "n88"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    TempDir dir;
    const ToolRun run = runPackTool({"-F", c.format, "-o", "disk.d88"}, dir.path().string());
    ASSERT_EQ(run.status, 0) << d88test::everything(run);
    EXPECT_EQ(run.out + run.err, "");
    const Bytes container = d88test::readFile(dir.file("disk.d88")).value_or(Bytes());
    ASSERT_GT(container.size(), size_t{0x20});
    EXPECT_EQ(container[0x1B], d88::kMedia2D);
    EXPECT_EQ(recordBytes(dir.file("disk.d88")), c.disk);
    const ToolRun test = runOn("disk.d88", {"-t", "-f", c.system}, dir.path().string());
    EXPECT_EQ(test.status, 0) << d88test::everything(test);
    // Detected as its system, not only read when forced.
    const ToolRun info = runOn("disk.d88", {"--info"}, dir.path().string());
    EXPECT_EQ(info.status, 0) << d88test::everything(info);
    // The name is searched for between ": " and " (", so that the same word elsewhere in the
    // output, such as in a file name, does not pass.
    EXPECT_NE(info.out.find(std::string(": ") + c.system + " ("), std::string::npos) << info.out;
  }
}

// The directory is empty, so none of the files named in the arguments exists. The expected message
// can only come first if the arguments are checked before a file is opened.
TEST(PackFormat, UsageErrorsWriteNothing) {
  // The values sit just outside what is accepted: 1995 is no leap year, 10000 is hexadecimal and
  // one past FFFF, an address takes no 0x before it, and images count from 1.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"-F", "fat:8inch", "-o", "disk.d88"}, formatted(kPackUnknownFormat, "fat:8inch")},
      {{"-F", "n88", "disk.d88", "a.txt"}, kPackFormatWithFiles},
      {{"--as", "X", "disk.d88", "a.txt", "b.txt"}, kPackAsOneFile},
      {{"--time", "1995-02-29 10:00", "disk.d88", "a.txt"},
       formatted(kPackBadTime, "1995-02-29 10:00")},
      {{"--load", "10000", "disk.d88", "a.txt"}, formatted(kPackBadAddress, "10000")},
      {{"--exec", "0x100", "disk.d88", "a.txt"}, formatted(kPackBadAddress, "0x100")},
      {{"-i", "0", "disk.d88", "a.txt"}, formatted(kBadImageList, "0")},
      {{"--boot", "ipl.bin", "-F", "hubasic", "-o", "disk.d88"},
       formatted(kPackFileOptionWithOutput, "--boot")},
      {{"disk.d88"}, kPackNoOutput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    TempDir dir;
    const ToolRun run = runPackTool(c.arguments, dir.path().string());
    EXPECT_EQ(run.status, 1);
    // rfind with position 0 matches at the start or not at all, so this means that the error text
    // begins with the message. The usage text may follow it.
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("Usage: d88pack"), std::string::npos) << run.err;
    EXPECT_TRUE(dir.entries().empty());
  }
}


// Bytes that are not text, of `size`.
Bytes pattern(size_t size, int seed) {
  // The low byte of i * 7 + seed repeats every 256 bytes, so the block number is mixed in to tell
  // neighbouring records apart. With seed 1, byte 0 is 01 and byte 256 is 0x701 ^ 1 = 0x700,
  // stored as 00. A record written in the wrong place or twice therefore shows, and different
  // seeds tell files apart.
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed) ^ (i >> 8));
  return bytes;
}

// The three files cover a short one, one of several clusters and one of none. 5,000 bytes take 5
// clusters of 1,024 bytes, or 10 of 512 on fat:1440k, so reading it back follows a chain in the
// FAT.
TEST(PackFiles, FatFilesReadBackThroughEveryReader) {
  for (const FatFormatCase& c : kFatFormats) {
    SCOPED_TRACE(c.format);
    TempDir dir;
    const std::string work = dir.path().string();
    ASSERT_EQ(runPackTool({"-F", c.format, "-o", "disk.d88"}, work).status, 0);
    d88test::writeFile(dir.file("readme.txt"), d88test::text("hello\r\n"));
    d88test::writeFile(dir.file("Prog.bin"), pattern(5000, 1));
    d88test::writeFile(dir.file("empty"), Bytes());
    // FAT stores seconds in steps of two, so 13:45:31 is listed as 13:45:30. The fixed time also
    // makes the listing comparable as a whole.
    const ToolRun run = runPackTool(
        {"--time", "1995-07-14 13:45:31", "disk.d88", "readme.txt", "Prog.bin", "empty"}, work);
    ASSERT_EQ(run.status, 0) << d88test::everything(run);
    EXPECT_EQ(run.out + run.err, "");

    const ToolRun listing = runOn("disk.d88", {"-l"}, work);
    EXPECT_EQ(listing.out,
              "README.TXT          7 1995/07/14 13:45:30 A    \n"
              "PROG.BIN         5000 1995/07/14 13:45:30 A    \n"
              "EMPTY               0 1995/07/14 13:45:30 A    \n")
        << d88test::everything(listing);
    EXPECT_EQ(runOn("disk.d88", {"-t"}, work).status, 0);
    ASSERT_EQ(runOn("disk.d88", {"-d", "out"}, work).status, 0);
    EXPECT_EQ(d88test::readFile(dir.file("out/README.TXT")), d88test::text("hello\r\n"));
    EXPECT_EQ(d88test::readFile(dir.file("out/PROG.BIN")), pattern(5000, 1));
    EXPECT_EQ(d88test::readFile(dir.file("out/EMPTY")), Bytes());

    ASSERT_EQ(runOn("disk.d88", {"--raw", "-d", "raw"}, work).status, 0);
    // mdir prints the name and extension in padded columns without the dot, so the lines differ
    // from d88unpack's.
    checkWithFatTools(dir.file("raw/01.img"),
                      {"README   TXT         7", "PROG     BIN      5000", "EMPTY                0"});
    if (installed("mcopy")) {
      int status = 0;
      shell("cd '" + work + "' && MTOOLS_SKIP_CHECK=1 mcopy -i raw/01.img ::PROG.BIN back.bin",
            &status);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(d88test::readFile(dir.file("back.bin")), pattern(5000, 1));
    }
  }
}

// The second a.txt differs from the first in size and content, so that a run that replaced the
// file, or wrote to the wrong one, can be told from a run that left it alone.
TEST(PackFiles, SameNameReplacesUnlessKept) {
  TempDir dir;
  const std::string work = dir.path().string();
  ASSERT_EQ(runPackTool({"-F", "fat:2dd", "-o", "disk.d88"}, work).status, 0);
  d88test::writeFile(dir.file("a.txt"), pattern(3000, 1));
  d88test::writeFile(dir.file("b.txt"), pattern(100, 2));
  ASSERT_EQ(runPackTool({"disk.d88", "a.txt", "b.txt"}, work).status, 0);
  const Bytes before = d88test::readFile(dir.file("disk.d88")).value_or(Bytes());

  d88test::writeFile(dir.file("a.txt"), pattern(10, 3));
  const ToolRun kept = runPackTool({"-n", "disk.d88", "a.txt"}, work);
  // Keeping a file is no failure: the status is 0 and the reason goes to the error output. The
  // container is compared whole, so not even a directory time may change.
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(kept.err, std::string("A.TXT: ") + kKept);
  EXPECT_EQ(d88test::readFile(dir.file("disk.d88")), before);

  // --as names the file on the disk.
  const ToolRun replaced = runPackTool({"disk.d88", "--as", "B.TXT", "a.txt"}, work);
  ASSERT_EQ(replaced.status, 0) << d88test::everything(replaced);
  ASSERT_EQ(runOn("disk.d88", {"-d", "out"}, work).status, 0);
  // The host file a.txt was written over B.TXT, so A.TXT must still hold the 3,000 bytes of the
  // first run.
  EXPECT_EQ(d88test::readFile(dir.file("out/A.TXT")), pattern(3000, 1));
  EXPECT_EQ(d88test::readFile(dir.file("out/B.TXT")), pattern(10, 3));
  ASSERT_EQ(runOn("disk.d88", {"--raw", "-d", "raw"}, work).status, 0);
  checkWithFatTools(dir.file("raw/01.img"), {"A        TXT      3000", "B        TXT        10"});
}

// Each case spoils one thing and expects its own message, status 1 and an unchanged container. The
// containers are shared by the cases, which works because none of the runs may write; the runs
// with --force, which do write, come last.
TEST(PackFiles, EveryFailureLeavesTheContainerAsItWas) {
  TempDir dir;
  const std::string work = dir.path().string();
  ASSERT_EQ(runPackTool({"-F", "fat:2hd", "-o", "disk.d88"}, work).status, 0);
  ASSERT_EQ(runPackTool({"-F", "fat:2hd", "--protect", "-o", "protected.d88"}, work).status, 0);
  ASSERT_EQ(runPackTool({"-F", "hubasic", "-F", "fat:2hd", "-o", "two.d88"}, work).status, 0);
  // This is the size of a fat:2hd disk, 77 * 2 * 8 * 1,024 bytes, but with no container around it.
  // It is refused for being a plain image.
  d88test::writeFile(dir.file("plain.img"), Bytes(size_t(1261568), 0xE5));
  d88test::writeFile(dir.file("small.txt"), pattern(10, 1));
  // One byte more than the data area of fat:2hd, whose 1,232 - 11 = 1,221 clusters of 1,024 bytes
  // hold 1,250,304. It needs 1,222 clusters, or 1,251,328 bytes. The message gives 1,249,280 as
  // free because small.txt, taken first in the same run, has already been given a cluster.
  d88test::writeFile(dir.file("huge.bin"), pattern(1250305, 2));
  d88test::writeFile(dir.file("long name.txt"), pattern(10, 3));
  // A disk whose file's chain is broken: its clusters 2 and 3, 2 marked
  // free (the FAT is logical sector 1, the record after the boot sector's).
  d88test::writeFile(dir.file("two clusters"), pattern(3000, 4));
  ASSERT_EQ(runPackTool({"-F", "fat:2dd", "-o", "damaged.d88"}, work).status, 0);
  ASSERT_EQ(runPackTool({"damaged.d88", "--as", "TWO", "two clusters"}, work).status, 0);
  Bytes damaged = d88test::readFile(dir.file("damaged.d88")).value_or(Bytes());
  // The container's header is 0x20 bytes and 164 track offsets of 4 bytes, 688 together. Each
  // record has a 16-byte header before its data: the boot sector's record is passed whole, then
  // the header of the next.
  const size_t fat = 688 + (16 + 512) + 16;
  // Two 12-bit entries share three bytes. Entry 2 starts at byte 2 * 3 / 2 = 3 and ends in the low
  // half of byte 4; the high half belongs to entry 3 and is kept.
  damaged[fat + 3] = 0x00;
  damaged[fat + 4] &= 0xF0;
  d88test::writeFile(dir.file("damaged.d88"), damaged);
  // Every slot of a 2HD disk at its first track: 164 copies of that track
  // come to more than the file.
  Bytes shared = d88test::readFile(dir.file("disk.d88")).value_or(Bytes());
  // The table of track offsets starts at 0x20. Slot 0's four bytes are copied over the other 163
  // entries.
  for (size_t slot = 1; slot < 164; ++slot) {
    std::copy(shared.begin() + 0x20, shared.begin() + 0x24, shared.begin() + 0x20 + 4 * slot);
  }
  d88test::writeFile(dir.file("shared.d88"), shared);

  // The cases rely on image 1 being taken when -i is absent: two.d88 is refused with -f fat
  // because its first image is Hu-BASIC, although its second one is FAT. CON is refused as a name
  // that DOS keeps for a device.
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      // Nothing of the run is written: not the file before the one that
      // does not fit.
      {{"disk.d88", "small.txt", "huge.bin"},
       formatted(kPackNoRoom, "huge.bin", "1251328", "1249280")},
      {{"disk.d88", "long name.txt"},
       formatted(kPackBadName, "long name.txt", "long name.txt")},
      {{"disk.d88", "--as", "CON", "small.txt"}, formatted(kPackBadName, "small.txt", "CON")},
      {{"disk.d88", "missing.txt"},
       formatted(kOpenFailureNamed, "missing.txt", "No such file or directory")},
      {{"protected.d88", "small.txt"}, formatted(kPackProtected, "protected.d88", 1)},
      {{"disk.d88", "-i", "2", "small.txt"}, formatted(kPackNoImage, "disk.d88", 2)},
      {{"two.d88", "-f", "fat", "small.txt"}, formatted(kPackNoWriter, "two.d88", 1)},
      {{"damaged.d88", "small.txt"}, formatted(kPackDamaged, "damaged.d88", 1)},
      {{"shared.d88", "small.txt"}, formatted(kPackSharedRecords, "shared.d88", 1)},
      {{"plain.img", "small.txt"}, formatted(kPackPlainRefused, "plain.img", "plain.img")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
    const std::string container = dir.file(c.arguments[0]);
    const Bytes before = d88test::readFile(container).value_or(Bytes());
    const ToolRun run = runPackTool(c.arguments, work);
    EXPECT_EQ(run.status, 1);
    // The system's reason for a missing file is its own on Windows.
    if (D88TEST_POSIX || c.arguments.back() != "missing.txt") {
      EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(d88test::readFile(container), before);
  }
  // The complete list also shows that a failed run leaves no other file behind, such as a partly
  // written container. It is in name order, where a blank sorts before a dot.
  const std::vector<std::string> files = {
      "damaged.d88",   "disk.d88",   "huge.bin",     "long name.txt", "plain.img",
      "protected.d88", "shared.d88", "small.txt",    "two clusters",  "two.d88"};
  EXPECT_EQ(dir.entries(), files);

  // --force writes a damaged image, and a protected one, which keeps its
  // mark; -i another image.
  ASSERT_EQ(runPackTool({"--force", "damaged.d88", "b.txt"}, work).status, 1);  // no such file
  d88test::writeFile(dir.file("b.txt"), pattern(10, 4));
  ASSERT_EQ(runPackTool({"--force", "damaged.d88", "b.txt"}, work).status, 0);
  ASSERT_EQ(runPackTool({"--force", "protected.d88", "small.txt"}, work).status, 0);
  // at() throws on a container that could not be read, where [] would read outside the empty
  // vector.
  EXPECT_EQ(d88test::readFile(dir.file("protected.d88")).value_or(Bytes()).at(0x1A), 0x10);
  const ToolRun second = runPackTool({"-i", "2", "two.d88", "small.txt"}, work);
  ASSERT_EQ(second.status, 0) << d88test::everything(second);
  EXPECT_NE(runOn("two.d88", {"-l"}, work).out.find("SMALL.TXT"), std::string::npos);
}

// The JSON line d88unpack -j gives for `name` on the disk, or "".
std::string jsonLine(const std::string& listing, const std::string& name) {
  // The closing quote is part of the search, so "F1" does not match "F10". The name is put in as
  // it stands, so one that JSON would have to escape is not found.
  const size_t at = listing.find("\"name\":\"" + name + "\"");
  if (at == std::string::npos) return "";
  const size_t start = listing.rfind('\n', at);
  const size_t end = listing.find('\n', at);
  // On the first line there is no newline before the match and `start` is npos. Unsigned
  // arithmetic then makes end - start - 1 equal to `end`, which is the right length from position
  // 0.
  return listing.substr(start == std::string::npos ? 0 : start + 1,
                        end == std::string::npos ? std::string::npos : end - start - 1);
}

// Writes one file of each kind, binary, text and tokenized BASIC, and checks the kind letter in
// the listing as well as the bytes read back.
TEST(PackFiles, BasicDiskFilesReadBackWithTheirKindsAndAddresses) {
  // A tokenized program of one line and its end: Hu-BASIC lines start with
  // their length, N88-BASIC lines with the address of the next.
  const Bytes huProgram = {0x07, 0x00, 0x0A, 0x00, 0x41, 0x42, 0x00, 0x00, 0x00};
  // The line is 7 bytes in both programs: the first word, line number 10 as 0A 00, the two letters
  // and a zero. The last two zeros end the program. Only the first word differs, 7 being the
  // line's own length for Hu-BASIC.
  const Bytes n88Program = {0x08, 0x00, 0x0A, 0x00, 0x41, 0x42, 0x00, 0x00, 0x00};
  // Hu-BASIC keeps the exact length, a time and the addresses. N88-BASIC shows a null time and a
  // size in whole records: 5,000 bytes take 20 records of 256, so 5,120.
  const struct {
    const char* format;
    const char* binName;  // as the disk names each file
    const char* textName;
    const char* basicName;
    Bytes program;
    std::string text;     // prog.txt as it reads back (-a: the machine's line ends)
    std::string binLine;  // what -j says of the binary, from "size" to "letters"
  } cases[] = {
      {"hubasic", "Game.bin", "prog.txt", "Basic", huProgram, "10 PRINT\r20 END\r",
       "\"size\":5000,\"length\":5000,\"time\":\"1995-10-14T13:45:00\",\"attributes\":1,"
       "\"letters\":\"B\",\"loadAddress\":32768,\"execAddress\":32771"},
      {"n88", "GAME.BIN", "PROG.TXT", "BASIC", n88Program, "10 PRINT\r\n20 END\r\n",
       "\"size\":5120,\"length\":5120,\"time\":null,\"attributes\":1,\"letters\":\"B\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    TempDir dir;
    const std::string work = dir.path().string();
    ASSERT_EQ(runPackTool({"-F", c.format, "-o", "disk.d88"}, work).status, 0);
    d88test::writeFile(dir.file("Game.bin"), pattern(5000, 1));
    d88test::writeFile(dir.file("prog.txt"), d88test::text("10 PRINT\n20 END\r\n"));
    d88test::writeFile(dir.file("Basic"), c.program);
    // Hu-BASIC's listing gives 13:45:00 for this, as the seconds are not kept.
    const std::string time = "1995-10-14 13:45:31";
    // Addresses are given in hexadecimal without a prefix and listed in decimal: 8000 is 32768 and
    // 8003 is 32771.
    ToolRun run = runPackTool(
        {"--time", time, "--load", "8000", "--exec", "8003", "disk.d88", "Game.bin"}, work);
    ASSERT_EQ(run.status, 0) << d88test::everything(run);
    run = runPackTool({"--time", time, "--ascii", "-a", "disk.d88", "prog.txt"}, work);
    ASSERT_EQ(run.status, 0) << d88test::everything(run);
    run = runPackTool({"--time", time, "--basic", "disk.d88", "Basic"}, work);
    ASSERT_EQ(run.status, 0) << d88test::everything(run);
    EXPECT_EQ(run.out + run.err, "");

    EXPECT_EQ(runOn("disk.d88", {"-t", "-f", c.format}, work).status, 0);
    const ToolRun listing = runOn("disk.d88", {"-j"}, work);
    ASSERT_EQ(listing.status, 0) << d88test::everything(listing);
    EXPECT_NE(jsonLine(listing.out, c.binName).find(c.binLine), std::string::npos)
        << listing.out;
    EXPECT_NE(jsonLine(listing.out, c.textName).find("\"letters\":\"T\""), std::string::npos);
    EXPECT_NE(jsonLine(listing.out, c.basicName).find("\"letters\":\"P\""), std::string::npos);

    ASSERT_EQ(runOn("disk.d88", {"-d", "out"}, work).status, 0);
    Bytes binary = pattern(5000, 1);
    // N88-BASIC records whole records: the rest of the last one is zeros.
    if (std::string(c.format) == "n88") binary.resize(5120, 0);
    EXPECT_EQ(d88test::readFile(dir.file(std::string("out/") + c.binName)), binary);
    EXPECT_EQ(d88test::readFile(dir.file(std::string("out/") + c.textName)),
              d88test::text(c.text));
    const Bytes basic = d88test::readFile(dir.file(std::string("out/") + c.basicName)).value_or(Bytes());
    // Just the program's own length is compared, so bytes read back after its end do not fail the
    // test. std::min keeps the range inside `basic` when less came back, and the comparison then
    // fails as it should.
    EXPECT_EQ(Bytes(basic.begin(), basic.begin() + std::min(basic.size(), c.program.size())),
              c.program);
  }
}

// Reads the allocation straight from the disk's bytes. A reader and a writer that share a mistake
// would agree with each other, so reading the files back would not find it.
TEST(PackFiles, BasicDiskAllocationAndFatBytes) {
  TempDir dir;
  const std::string work = dir.path().string();
  ASSERT_EQ(runPackTool({"-F", "hubasic", "-o", "hu.d88"}, work).status, 0);
  ASSERT_EQ(runPackTool({"-F", "n88", "-o", "n88.d88"}, work).status, 0);
  d88test::writeFile(dir.file("a"), pattern(4096 + 300, 1));  // 2 clusters of Hu, 3 of N88
  d88test::writeFile(dir.file("b"), pattern(10, 2));
  ASSERT_EQ(runPackTool({"hu.d88", "a", "b"}, work).status, 0);
  ASSERT_EQ(runPackTool({"n88.d88", "a", "b"}, work).status, 0);

  // Hu-BASIC: clusters 2 and 3 for A (its last one 2 records: 0x81), 4 for
  // B (one record: 0x80).
  const Bytes hu = recordBytes(dir.file("hu.d88"));
  // Entries are one byte. A value below 0x80 is the next cluster; 0x80 and up ends the chain and
  // tells how many records of the last cluster are used, less one. A's second cluster holds 300
  // bytes, which take 2 records: 0x81.
  const size_t huFat = 14 * 256;
  EXPECT_EQ(hu[huFat + 2], 3);
  EXPECT_EQ(hu[huFat + 3], 0x81);
  EXPECT_EQ(hu[huFat + 4], 0x80);
  EXPECT_EQ(hu[huFat + 5], 0x00);
  // Byte 0x1E of a directory entry is the file's first cluster. Entries are 32 bytes, so B's is
  // found 32 further on.
  EXPECT_EQ(hu[16 * 256 + 0x1E], 2);
  EXPECT_EQ(hu[16 * 256 + 32 + 0x1E], 4);
  EXPECT_EQ(hu[16 * 256 + 64], 0xFF);  // the directory still ends after B

  // N88-BASIC: clusters 0, 1 and 2 for A (its 4,396 bytes are 18 records:
  // 8, 8 and 2, so C2), 3 for B (C1); the three FAT copies equal.
  const Bytes n88 = recordBytes(dir.file("n88.d88"));
  // The first of the three copies, in record 13 of track 37. The comparisons below step by 256
  // bytes, one record to a copy.
  const size_t n88Fat = (37 * 16 + 13) * 256;
  EXPECT_EQ(n88[n88Fat + 0], 1);
  EXPECT_EQ(n88[n88Fat + 1], 2);
  EXPECT_EQ(n88[n88Fat + 2], 0xC2);
  EXPECT_EQ(n88[n88Fat + 3], 0xC1);
  // The entry after B's is still free, so no more clusters were taken than the files need.
  EXPECT_EQ(n88[n88Fat + 4], 0xFF);
  EXPECT_EQ(Bytes(n88.begin() + n88Fat, n88.begin() + n88Fat + 256),
            Bytes(n88.begin() + n88Fat + 256, n88.begin() + n88Fat + 512));
  EXPECT_EQ(Bytes(n88.begin() + n88Fat, n88.begin() + n88Fat + 256),
            Bytes(n88.begin() + n88Fat + 512, n88.begin() + n88Fat + 768));
  // An entry is 16 bytes: a name of 6 and an extension of 3, both filled with blanks, then the
  // kind byte 01, the first cluster 0 and five bytes FF. The length is given to the string because
  // of the zero byte in it.
  const size_t directory = 37 * 16 * 256;
  EXPECT_EQ(std::string(n88.begin() + directory, n88.begin() + directory + 16),
            std::string("A        \x01\x00\xFF\xFF\xFF\xFF\xFF", 16));
}

// The limits are 13 bytes and an extension of 3 for Hu-BASIC, and 6 and 3 for N88-BASIC.
// fourteen_bytes is one too long for the first and sevenbt for the second. --shorten cuts both
// parts, so .text becomes .tex. Hu-BASIC keeps the case, the other two store capitals.
TEST(PackFiles, NamesFitEachSystemOrAreShortened) {
  const struct {
    const char* format;
    const char* host;
    std::vector<std::string> options;
    const char* stored;  // null: refused
  } cases[] = {
      {"hubasic", "MixedCase.txt", {}, "MixedCase.txt"},
      {"hubasic", "fourteen_bytes", {}, nullptr},
      {"hubasic", "fourteen_bytes.text", {"--shorten"}, "fourteen_byte.tex"},
      {"hubasic", "a b", {}, nullptr},
      {"n88", "game.bin", {}, "GAME.BIN"},
      {"n88", "sevenbt.bin", {}, nullptr},
      {"n88", "sevenbt.bin", {"--shorten"}, "SEVENB.BIN"},
      {"fat:2dd", "readme.txt", {"--as", "notes.doc"}, "NOTES.DOC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.host);
    TempDir dir;
    const std::string work = dir.path().string();
    ASSERT_EQ(runPackTool({"-F", c.format, "-o", "disk.d88"}, work).status, 0);
    d88test::writeFile(dir.file(c.host), pattern(10, 1));
    std::vector<std::string> arguments = c.options;
    arguments.push_back("disk.d88");
    arguments.push_back(c.host);
    const ToolRun run = runPackTool(arguments, work);
    if (c.stored == nullptr) {
      EXPECT_EQ(run.status, 1);
      // The message names the host file and the name tried for the disk. They are the same here
      // because no refused case uses --as.
      EXPECT_EQ(run.err, formatted(kPackBadName, c.host, c.host));
      continue;
    }
    ASSERT_EQ(run.status, 0) << d88test::everything(run);
    EXPECT_NE(jsonLine(runOn("disk.d88", {"-j"}, work).out, c.stored), "") << c.stored;
  }
}

// With -a, LF and CR LF both become the machine's own line end, so a host text that mixes them
// comes out even. The two BASICs get a 1A after the text; on FAT the 1A in the expected bytes
// comes from the host file and no second one is added.
TEST(PackFiles, TextLineEndsAreTheMachines) {
  const struct {
    const char* format;
    const char* name;  // as the disk names it
    std::vector<std::string> options;
    std::string host;
    std::string stored;
  } cases[] = {
      {"hubasic", "t.txt", {}, "a\nb\r\nc", "a\rb\rc\x1A"},
      {"n88", "T.TXT", {}, "a\nb\r\nc\n", "a\r\nb\r\nc\r\n\x1A"},
      {"fat:2hd", "T.TXT", {}, "a\nb\x1A", "a\r\nb\x1A"},
      // -u: UTF-8 stored as Shift_JIS.
      {"n88", "T.TXT", {"-u"}, "\xE3\x81\x82\n", "\x82\xA0\r\n\x1A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.stored);
    TempDir dir;
    const std::string work = dir.path().string();
    ASSERT_EQ(runPackTool({"-F", c.format, "-o", "disk.d88"}, work).status, 0);
    d88test::writeFile(dir.file("t.txt"), d88test::text(c.host));
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--ascii", "-a", "disk.d88", "t.txt"});
    const ToolRun run = runPackTool(arguments, work);
    ASSERT_EQ(run.status, 0) << d88test::everything(run);
    // The stored bytes, as -p gives them of a binary's whole records.
    const Bytes raw = recordBytes(dir.file("disk.d88"));
    // The whole disk is searched for the stored bytes because extracting a BASIC text drops the
    // 1A, and its absence on the disk would go unseen.
    const std::string disk(raw.begin(), raw.end());
    EXPECT_NE(disk.find(c.stored), std::string::npos);
    ASSERT_EQ(runOn("disk.d88", {"-d", "out"}, work).status, 0);
    // FAT keeps the exact size, 1A and all; the BASICs' texts end before it.
    const std::string text = std::string(c.format).compare(0, 3, "fat") == 0
                                 ? c.stored
                                 : c.stored.substr(0, c.stored.find('\x1A'));
    EXPECT_EQ(d88test::readFile(dir.file(std::string("out/") + c.name)), d88test::text(text));
  }
}

// Two different limits: the size a directory entry can hold, and the room on the disk.
TEST(PackFiles, BasicDisksRefuseWhatDoesNotFit) {
  TempDir dir;
  const std::string work = dir.path().string();
  ASSERT_EQ(runPackTool({"-F", "hubasic", "-o", "hu.d88"}, work).status, 0);
  ASSERT_EQ(runPackTool({"-F", "n88", "-o", "n88.d88"}, work).status, 0);
  // One byte more than a 16-bit size can tell. It would fit an empty Hu-BASIC disk, whose 78 free
  // clusters of 4,096 bytes hold 319,488, so the refusal comes from the size and not from a lack
  // of room.
  d88test::writeFile(dir.file("big"), pattern(65536, 1));
  // Of the 160 clusters, two belong to track 37, which leaves 158 of 2,048 bytes, or 323,584. One
  // byte more needs a 159th cluster, so the message asks for 325,632.
  d88test::writeFile(dir.file("huge"), pattern(158 * 2048 + 1, 2));
  const Bytes hu = d88test::readFile(dir.file("hu.d88")).value_or(Bytes());
  const Bytes n88 = d88test::readFile(dir.file("n88.d88")).value_or(Bytes());
  ToolRun run = runPackTool({"hu.d88", "big"}, work);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, formatted(kPackTooLargeForFile, "big", "65535"));
  run = runPackTool({"n88.d88", "huge"}, work);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, formatted(kPackNoRoom, "huge", "325632", "323584"));
  EXPECT_EQ(d88test::readFile(dir.file("hu.d88")), hu);
  EXPECT_EQ(d88test::readFile(dir.file("n88.d88")), n88);
}

// The files are 100 bytes each and take one cluster each, in the order given. Deleting the first
// two must free two neighbouring entries of the FAT and leave the third alone.
TEST(PackFiles, DeleteMarksEntriesAndFreesTheirClusters) {
  const struct {
    const char* format;
    size_t directory;   // the first directory entry, in the disk's bytes
    size_t entrySize;
    uint8_t deleted;    // the first byte a deleted entry gets
    size_t fat;         // the first FAT copy; the files take clusters `first` on
    size_t first;
    uint8_t free;
    std::string kept;   // the listing's line for the file kept
  } cases[] = {
      {"fat:2hd", 5 * 1024, 32, 0xE5, 1024, 2, 0x00, "C.BIN"},
      {"hubasic", 16 * 256, 32, 0x00, 14 * 256, 2, 0x00, "c.bin"},
      {"n88", 37 * 16 * 256, 16, 0x00, (37 * 16 + 13) * 256, 0, 0xFF, "C.BIN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    TempDir dir;
    const std::string work = dir.path().string();
    ASSERT_EQ(runPackTool({"-F", c.format, "-o", "disk.d88"}, work).status, 0);
    for (const char* name : {"a.txt", "b.txt", "c.bin"}) {
      d88test::writeFile(dir.file(name), pattern(100, 1));
    }
    ASSERT_EQ(runPackTool({"disk.d88", "a.txt", "b.txt", "c.bin"}, work).status, 0);
    const Bytes before = d88test::readFile(dir.file("disk.d88")).value_or(Bytes());
    // A NAME that matches nothing alone: reported, nothing written.
    ToolRun run = runPackTool({"--delete", "disk.d88", "none"}, work);
    // Status 2 means that a pattern matched nothing. Below, the same status comes with the other
    // pattern's files deleted and written, so it does not mean that the disk is unchanged.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, formatted(kNoMatch, "none"));
    EXPECT_EQ(d88test::readFile(dir.file("disk.d88")), before);

    // The pattern is in capitals and also has to match a.txt and b.txt as Hu-BASIC stores them, so
    // case does not count.
    run = runPackTool({"--delete", "disk.d88", "*.TXT", "none"}, work);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, formatted(kNoMatch, "none"));
    const ToolRun listing = runOn("disk.d88", {"-l"}, work);
    EXPECT_EQ(listing.out.rfind(c.kept, 0), 0u) << listing.out;
    // The first newline is the last character, so the listing has one line. An empty listing would
    // pass this comparison, npos being equal to 0 - 1, but fails the one before it.
    EXPECT_EQ(listing.out.find('\n'), listing.out.size() - 1) << listing.out;
    EXPECT_EQ(runOn("disk.d88", {"-t"}, work).status, 0);
    const Bytes raw = recordBytes(dir.file("disk.d88"));
    EXPECT_EQ(raw[c.directory], c.deleted);
    EXPECT_EQ(raw[c.directory + c.entrySize], c.deleted);
    if (std::string(c.format) == "fat:2hd") {
      // Clusters 2 and 3 are the three bytes after FE FF FF; C's 4 after them.
      EXPECT_EQ(Bytes(raw.begin() + c.fat + 3, raw.begin() + c.fat + 7),
                Bytes({0x00, 0x00, 0x00, 0xFF}));
      ASSERT_EQ(runOn("disk.d88", {"--raw", "-d", "raw"}, work).status, 0);
      checkWithFatTools(dir.file("raw/01.img"), {"C        BIN       100"});
    } else {
      EXPECT_EQ(raw[c.fat + c.first], c.free);
      EXPECT_EQ(raw[c.fat + c.first + 1], c.free);
      EXPECT_NE(raw[c.fat + c.first + 2], c.free);
    }
  }
}

// Covers three outcomes of --boot: Hu-BASIC stores the program as records of its own with an entry
// that points to them, FAT has a fixed area in the boot sector, and N88-BASIC refuses it.
TEST(PackFiles, BootProgramsGoWhereTheMachineLoadsThem) {
  TempDir dir;
  const std::string work = dir.path().string();
  ASSERT_EQ(runPackTool({"-F", "hubasic", "-o", "hu.d88"}, work).status, 0);
  ASSERT_EQ(runPackTool({"-F", "fat:2hd", "-o", "fat.d88"}, work).status, 0);
  ASSERT_EQ(runPackTool({"-F", "n88", "-o", "n88.d88"}, work).status, 0);
  d88test::writeFile(dir.file("ipl.bin"), pattern(1000, 1));
  d88test::writeFile(dir.file("ipl2.bin"), pattern(5000, 2));
  // The boot sector's code area runs from byte 62 to the mark at 510, which is 448 bytes. This
  // file fills it exactly and the next is one byte too long.
  d88test::writeFile(dir.file("code.bin"), pattern(448, 3));
  d88test::writeFile(dir.file("big.bin"), pattern(449, 4));
  d88test::writeFile(dir.file("a.txt"), pattern(10, 5));

  // Hu-BASIC: the entry in slot 0 record 1, the records from the first
  // free cluster (2: record 32), marked used as a file's (4 records: 83).
  ToolRun run = runPackTool({"--boot", "ipl.bin", "--load", "C000", "--exec", "c003", "hu.d88"}, work);
  ASSERT_EQ(run.status, 0) << d88test::everything(run);
  // An ordinary file written afterwards shows that the boot program's cluster counts as taken: it
  // must go to cluster 3.
  ASSERT_EQ(runPackTool({"hu.d88", "a.txt"}, work).status, 0);
  Bytes raw = recordBytes(dir.file("hu.d88"));
  EXPECT_EQ(std::string(raw.begin(), raw.begin() + 0x12),
            std::string("\x01ipl          Sys\x20", 0x12));
  // The boot entry holds a record number where a file's entry holds a cluster: cluster 2 is record
  // 2 * 16 = 32. Taking one for the other would load from the wrong track.
  EXPECT_EQ(raw[0x1E], 32);
  EXPECT_EQ(raw[14 * 256 + 2], 0x83);
  EXPECT_EQ(raw[14 * 256 + 3], 0x80);  // a.txt after it
  std::string listing = runOn("hu.d88", {"-j"}, work).out;
  EXPECT_NE(jsonLine(listing, "ipl.Sys").find("\"size\":1000,\"length\":1000"), std::string::npos);
  EXPECT_NE(jsonLine(listing, "ipl.Sys").find("\"loadAddress\":49152,\"execAddress\":49155"),
            std::string::npos);
  EXPECT_NE(jsonLine(listing, "ipl.Sys").find("\"boot\":true"), std::string::npos);
  EXPECT_EQ(runOn("hu.d88", {"-t"}, work).status, 0);
  ASSERT_EQ(runOn("hu.d88", {"-d", "out"}, work).status, 0);
  EXPECT_EQ(d88test::readFile(dir.file("out/ipl.Sys")), pattern(1000, 1));
  // A new one replaces it: the old cluster free again, the new one's two
  // consecutive (4 and 5, as a.txt holds 3).
  ASSERT_EQ(runPackTool({"--boot", "ipl2.bin", "hu.d88"}, work).status, 0);
  raw = recordBytes(dir.file("hu.d88"));
  // The old program's cluster 2 is free again, but cluster 3 next to it is a.txt's, so the first
  // free pair is 4 and 5, and cluster 4 is record 64.
  EXPECT_EQ(raw[0x1E], 64);
  // Entries 2 to 5: free, a.txt's single record, a link from 4 to 5, and the end. 5,000 bytes are
  // 20 records, 16 in cluster 4 and 4 in cluster 5, so 0x83.
  EXPECT_EQ(Bytes(raw.begin() + 14 * 256 + 2, raw.begin() + 14 * 256 + 6),
            Bytes({0x00, 0x80, 0x05, 0x83}));
  ASSERT_EQ(runOn("hu.d88", {"-d", "out2"}, work).status, 0);
  EXPECT_EQ(d88test::readFile(dir.file("out2/ipl2.Sys")), pattern(5000, 2));

  // FAT: the code area of the boot sector, its parameter blocks kept.
  const Bytes before = recordBytes(dir.file("fat.d88"));
  ASSERT_EQ(runPackTool({"--boot", "code.bin", "fat.d88"}, work).status, 0);
  raw = recordBytes(dir.file("fat.d88"));
  // The sector is compared in three parts: the 62 bytes of parameters, the code, and everything
  // from the mark at 510 to the end of the disk, which must be as before.
  EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 62), Bytes(before.begin(), before.begin() + 62));
  EXPECT_EQ(Bytes(raw.begin() + 62, raw.begin() + 510), pattern(448, 3));
  EXPECT_EQ(Bytes(raw.begin() + 510, raw.end()), Bytes(before.begin() + 510, before.end()));
  ASSERT_EQ(runOn("fat.d88", {"--raw", "-d", "raw"}, work).status, 0);
  checkWithFatTools(dir.file("raw/01.img"), {});

  const Bytes fat = d88test::readFile(dir.file("fat.d88")).value_or(Bytes());
  run = runPackTool({"--boot", "big.bin", "fat.d88"}, work);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, formatted(kPackBootTooLarge, "big.bin", "448"));
  EXPECT_EQ(d88test::readFile(dir.file("fat.d88")), fat);
  run = runPackTool({"--boot", "code.bin", "n88.d88"}, work);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, formatted(kPackNoBoot, "n88.d88", 1));
}

// Makes nested directories, fills one past its first cluster and checks the result with both
// readers. Paths are given in small letters and stored in capitals.
TEST(PackFiles, FatSubdirectoriesAreMadeAndWrittenInto) {
  TempDir dir;
  const std::string work = dir.path().string();
  ASSERT_EQ(runPackTool({"-F", "fat:2dd", "-o", "disk.d88"}, work).status, 0);
  const std::string time = "1995-07-14 13:45:30";
  // One --mkdir makes the missing parent too: GAMES was never asked for by itself, yet the listing
  // below shows it before GAMES/OLD.
  ToolRun run = runPackTool({"--time", time, "--mkdir", "games/old", "disk.d88"}, work);
  ASSERT_EQ(run.status, 0) << d88test::everything(run);
  // 40 files: more than a cluster of 32 entries holds, "." and ".." first.
  std::vector<std::string> arguments = {"--time", time, "disk.d88", "--as", "games/a.txt", "a"};
  d88test::writeFile(dir.file("a"), pattern(3000, 0));
  run = runPackTool(arguments, work);
  ASSERT_EQ(run.status, 0) << d88test::everything(run);
  for (int k = 1; k <= 40; ++k) {
    const std::string name = "f" + std::to_string(k);
    d88test::writeFile(dir.file(name), pattern(10, k));
    // With one run to a file, the directory is read from the disk and added to each time. A
    // cluster of 1,024 bytes holds 32 entries, so "." and ".." and 40 files, 42 in all, need a
    // second one chained to the first.
    run = runPackTool({"--time", time, "disk.d88", "--as", "games/old/" + name, name}, work);
    ASSERT_EQ(run.status, 0) << d88test::everything(run);
  }
  // Writing a file does not make directories, unlike --mkdir. The message names the part of the
  // path that is not there.
  run = runPackTool({"disk.d88", "--as", "none/x", "a"}, work);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, formatted(kPackNoDiskDirectory, "a", "NONE"));
  // One entry a name: no file where a directory is, nor the other way.
  run = runPackTool({"disk.d88", "--as", "games", "a"}, work);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, formatted(kPackNameTaken, "a", "GAMES"));
  run = runPackTool({"--mkdir", "games/a.txt", "disk.d88"}, work);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, formatted(kPackNameTaken, "games/a.txt", "GAMES/A.TXT"));

  const ToolRun listing = runOn("disk.d88", {"-r", "-l"}, work);
  // The blank after F1 keeps the search from stopping at F10 or a later name. If the name is
  // missing, the whole listing is compared and the test fails.
  EXPECT_EQ(listing.out.substr(0, listing.out.find("GAMES/OLD/F1 ")),
            "GAMES               0 1995/07/14 13:45:30 D    \n"
            "GAMES/OLD           0 1995/07/14 13:45:30 D    \n");
  EXPECT_NE(listing.out.find("GAMES/A.TXT      3000"), std::string::npos) << listing.out;
  EXPECT_EQ(runOn("disk.d88", {"-t", "-r"}, work).status, 0);
  ASSERT_EQ(runOn("disk.d88", {"-r", "-d", "out"}, work).status, 0);
  EXPECT_EQ(d88test::readFile(dir.file("out/GAMES/A.TXT")), pattern(3000, 0));
  EXPECT_EQ(d88test::readFile(dir.file("out/GAMES/OLD/F40")), pattern(10, 40));
  ASSERT_EQ(runOn("disk.d88", {"--raw", "-d", "raw"}, work).status, 0);
  checkWithFatTools(dir.file("raw/01.img"), {"GAMES        <DIR>"});
  if (installed("mdir")) {
    int status = 0;
    const std::string old =
        shell("MTOOLS_SKIP_CHECK=1 mdir -i '" + dir.file("raw/01.img") + "' ::games/old", &status);
    EXPECT_NE(old.find("F40                 10"), std::string::npos) << old;
    EXPECT_NE(old.find("42 files"), std::string::npos) << old;
  }

  // Another system has no directories.
  ASSERT_EQ(runPackTool({"-F", "n88", "-o", "n88.d88"}, work).status, 0);
  run = runPackTool({"--mkdir", "GAMES", "n88.d88"}, work);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, formatted(kPackNoDiskDirectory, "GAMES", "GAMES"));
}

// The FAT12 value of `cluster` in the FAT that starts at byte `fat`.
uint16_t fatValueAt(const Bytes& raw, size_t fat, int cluster) {
  // Two 12-bit entries share three bytes, so an entry starts at one and a half times its number,
  // rounded down. Cluster 2 starts at byte 3 and takes the low 12 bits of the pair; cluster 3
  // starts at byte 4 and takes the high 12.
  const size_t at = fat + static_cast<size_t>(cluster) * 3 / 2;
  const uint16_t pair = static_cast<uint16_t>(raw[at] | raw[at + 1] << 8);
  return cluster % 2 == 0 ? (pair & 0xFFF) : (pair >> 4);
}

// Follows one disk through three deletes: one that is refused, one that is done in part, and one
// that empties a directory and removes it. The cluster numbers checked later depend on the order
// in which the directories and files are made here.
TEST(PackFiles, FatDeleteReachesIntoSubdirectories) {
  TempDir dir;
  const std::string work = dir.path().string();
  // 640 KB: FATs at bytes 512 and 1536, the data from 6144 (cluster 2) in
  // clusters of 1024 bytes. GAMES takes cluster 2, GAMES/OLD 3, EMPTY 4,
  // A.TXT 5 and 6, B.TXT 7, F1 8, C.BIN 9.
  ASSERT_EQ(runPackTool({"-F", "fat:2dd", "-o", "disk.d88"}, work).status, 0);
  const std::string time = "1995-07-14 13:45:30";
  ASSERT_EQ(runPackTool({"--time", time, "--mkdir", "games/old", "--mkdir", "empty", "disk.d88"},
                        work).status, 0);
  d88test::writeFile(dir.file("a.txt"), pattern(1500, 1));
  d88test::writeFile(dir.file("b.txt"), pattern(100, 2));
  d88test::writeFile(dir.file("f1"), pattern(10, 3));
  d88test::writeFile(dir.file("c.bin"), pattern(100, 4));
  for (const std::string as : {"games/a.txt", "games/b.txt", "games/old/f1", "c.bin"}) {
    // For c.bin there is no slash: rfind gives npos, adding 1 wraps to 0, and the whole name is
    // taken.
    const std::string host = as.substr(as.rfind('/') + 1);
    ASSERT_EQ(runPackTool({"--time", time, "--as", as, "disk.d88", host}, work).status, 0);
  }
  const Bytes before = d88test::readFile(dir.file("disk.d88")).value_or(Bytes());

  // A directory that holds files is kept, as rmdir keeps it; nothing else
  // matched, so nothing is written.
  ToolRun run = runPackTool({"--delete", "disk.d88", "games"}, work);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, formatted(kPackDirectoryNotEmpty, "GAMES"));
  EXPECT_EQ(d88test::readFile(dir.file("disk.d88")), before);

  // Patterns reach into a subdirectory as d88unpack -r matches them; "*"
  // stays in its directory. An empty directory is deleted.
  run = runPackTool({"--delete", "disk.d88", "GAMES/*.txt", "empty", "games/old", "games/?"},
                    work);
  // Two of the five patterns fail, so the status is 2 and their messages come in the order of the
  // arguments. The other deletions are still written.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, formatted(kPackDirectoryNotEmpty, "GAMES/OLD") + formatted(kNoMatch, "games/?"));
  ToolRun listing = runOn("disk.d88", {"-r", "-l"}, work);
  EXPECT_EQ(listing.out,
            "GAMES               0 1995/07/14 13:45:30 D    \n"
            "GAMES/OLD           0 1995/07/14 13:45:30 D    \n"
            "GAMES/OLD/F1       10 1995/07/14 13:45:30 A    \n"
            "C.BIN             100 1995/07/14 13:45:30 A    \n");
  EXPECT_EQ(runOn("disk.d88", {"-t", "-r"}, work).status, 0);
  Bytes raw = recordBytes(dir.file("disk.d88"));
  // Cluster 2 is the directory GAMES. Its entries 0 and 1 are "." and "..", so OLD is entry 2 and
  // the two files follow.
  EXPECT_EQ(raw[6144 + 3 * 32], 0xE5);  // GAMES/A.TXT
  EXPECT_EQ(raw[6144 + 4 * 32], 0xE5);  // GAMES/B.TXT
  EXPECT_EQ(raw[6144 + 2 * 32], 'O');   // GAMES/OLD, kept
  // Both copies of the FAT are checked, as a reader that uses only the first would not notice a
  // second one left behind.
  for (const size_t fat : {size_t{512}, size_t{1536}}) {
    for (const int cluster : {4, 5, 6, 7}) {
      EXPECT_EQ(fatValueAt(raw, fat, cluster), 0) << fat << " " << cluster;
    }
    EXPECT_EQ(fatValueAt(raw, fat, 8), 0xFFF);
    EXPECT_EQ(fatValueAt(raw, fat, 9), 0xFFF);
  }
  ASSERT_EQ(runOn("disk.d88", {"--raw", "-d", "raw"}, work).status, 0);
  checkWithFatTools(dir.file("raw/01.img"), {"GAMES        <DIR>", "C        BIN       100"});
  if (installed("mdir")) {
    int status = 0;
    const std::string games =
        shell("MTOOLS_SKIP_CHECK=1 mdir -i '" + dir.file("raw/01.img") + "' ::games", &status);
    EXPECT_EQ(games.find("A        TXT"), std::string::npos) << games;
    EXPECT_NE(games.find("3 files"), std::string::npos) << games;  // ".", "..", OLD
    shell("MTOOLS_SKIP_CHECK=1 mcopy -i '" + dir.file("raw/01.img") + "' ::games/old/f1 '" +
              dir.file("f1.back") + "'",
          &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(d88test::readFile(dir.file("f1.back")), pattern(10, 3));
  }

  // Emptied first, then deleted in the same run: its clusters free too.
  run = runPackTool({"--delete", "disk.d88", "games/old/*", "games/old"}, work);
  // Patterns take effect in the order given: the first one empties the directory, so the second
  // finds nothing that would keep it.
  EXPECT_EQ(run.status, 0) << d88test::everything(run);
  EXPECT_EQ(run.err, "");
  listing = runOn("disk.d88", {"-r", "-l"}, work);
  EXPECT_EQ(listing.out,
            "GAMES               0 1995/07/14 13:45:30 D    \n"
            "C.BIN             100 1995/07/14 13:45:30 A    \n");
  raw = recordBytes(dir.file("disk.d88"));
  for (const size_t fat : {size_t{512}, size_t{1536}}) {
    EXPECT_EQ(fatValueAt(raw, fat, 3), 0);
    EXPECT_EQ(fatValueAt(raw, fat, 8), 0);
  }
  // A new directory, so the image extracted earlier can't be taken for this one.
  ASSERT_EQ(runOn("disk.d88", {"--raw", "-d", "raw2"}, work).status, 0);
  checkWithFatTools(dir.file("raw2/01.img"), {"GAMES        <DIR>", "C        BIN       100"});
}

// The -v lines go to the standard output and messages to the error output, so the two are compared
// apart. Each run works on the disk the one before it left, so the order of the runs matters.
TEST(PackFiles, VerboseLinesTellWhatEachFileCameTo) {
  TempDir dir;
  const std::string work = dir.path().string();
  ASSERT_EQ(runPackTool({"-F", "fat:2hd", "-o", "disk.d88"}, work).status, 0);
  d88test::writeFile(dir.file("a.txt"), pattern(10, 1));
  d88test::writeFile(dir.file("b.txt"), pattern(10, 2));
  d88test::writeFile(dir.file("code.bin"), pattern(10, 3));
  ToolRun run = runPackTool(
      {"-v", "--boot", "code.bin", "--mkdir", "games", "disk.d88", "a.txt", "b.txt"}, work);
  ASSERT_EQ(run.status, 0) << d88test::everything(run);
  // The lines come in the order of the work, the boot program first, then directories, then files,
  // whatever the order of the options.
  EXPECT_EQ(run.out, formatted(kPackWrittenAs, "code.bin", "CODE") +
                         formatted(kPackDirectoryMade, "games", "GAMES") +
                         formatted(kPackWrittenAs, "a.txt", "A.TXT") +
                         formatted(kPackWrittenAs, "b.txt", "B.TXT"));
  EXPECT_EQ(run.err, "");
  run = runPackTool({"-v", "--as", "games/b.txt", "disk.d88", "b.txt"}, work);
  EXPECT_EQ(run.out, formatted(kPackWrittenAs, "b.txt", "GAMES/B.TXT"));

  run = runPackTool({"-v", "disk.d88", "a.txt"}, work);
  EXPECT_EQ(run.out, formatted(kPackReplaced, "a.txt", "A.TXT"));
  run = runPackTool({"-v", "--lang", "en", "disk.d88", "a.txt", "none"}, work);
  // a.txt could have been written, but the missing second file stops the run, so its line must not
  // appear either.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("none: "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\x82'), std::string::npos) << run.err;  // no Shift_JIS
  run = runPackTool({"-v", "--lang", "en", "disk.d88", "a.txt"}, work);
  // The English text is written out here instead of taken from the message table, so it shows that
  // --lang en chose the language.
  EXPECT_EQ(run.out, "a.txt: A.TXT replaced\n");
  run = runPackTool({"-v", "-n", "disk.d88", "a.txt"}, work);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, formatted(kPackKeptExisting, "a.txt", "A.TXT"));
  EXPECT_EQ(run.err, std::string("A.TXT: ") + kKept);
  // The files in GAMES go first so that the directory itself can be deleted in the same run.
  run = runPackTool({"-v", "--delete", "disk.d88", "games/*", "games", "*.txt"}, work);
  EXPECT_EQ(run.status, 0) << d88test::everything(run);
  EXPECT_EQ(run.out, formatted(kPackDeleted, "GAMES/B.TXT") + formatted(kPackDeleted, "GAMES") +
                         formatted(kPackDeleted, "A.TXT") + formatted(kPackDeleted, "B.TXT"));

  // A run that writes nothing prints no line.
  const Bytes before = d88test::readFile(dir.file("disk.d88")).value_or(Bytes());
  run = runPackTool({"-v", "disk.d88", "b.txt", "missing"}, work);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(d88test::readFile(dir.file("disk.d88")), before);
}

}  // namespace
}  // namespace d88unpack
