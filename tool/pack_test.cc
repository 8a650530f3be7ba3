// d88pack run as a user runs it: a temporary working directory, its
// standard output, standard error, exit status and every file it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "d88/d88_reader.h"
#include "testing/boot_image.h"
#include "testing/d88_builder.h"
#include "testing/fat_volume.h"
#include "testing/formatted.h"
#include "testing/hubasic_disk.h"
#include "testing/n88_disk.h"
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

// Every regular file under `directory`, by its path inside it, with its
// bytes.
std::vector<std::pair<std::string, Bytes>> filesUnder(const std::filesystem::path& directory) {
  // Paths are relative to the directory and use forward slashes, so the trees of two different
  // directories can be compared directly.
  std::vector<std::pair<std::string, Bytes>> files;
  // A directory that was never made counts as holding no files; the iterator below would throw on
  // a missing path.
  if (!std::filesystem::exists(directory)) return files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(directory)) {
    if (!e.is_regular_file()) continue;
    // A file that cannot be read is still listed, with empty contents.
    files.emplace_back(std::filesystem::relative(e.path(), directory).generic_string(),
                       d88test::readFile(e.path().string()).value_or(Bytes()));
  }
  // Directory iteration has no specified order, so the list is sorted before callers compare it.
  std::sort(files.begin(), files.end());
  return files;
}

// Every record of every image of the container at `path`, with the header
// fields: what reads back the same from two containers that are the same
// disks.
std::string recordsOf(const std::string& path) {
  d88::D88Reader reader;
  if (!reader.open(path.c_str())) return "cannot open";
  std::string text;
  // Room for 4096 records of one track, the same limit that readRecordHeaders gets below; the
  // buffer is reused for each slot.
  std::vector<d88::RecordHeader> headers(4096);
  for (int32_t i = 0; i < reader.imageCount(); ++i) {
    reader.selectImage(i);
    // The name is taken as 17 raw bytes, not as a C string, so bytes stored after a NUL also count
    // in the comparison.
    text += "image " + std::to_string(i) + " name " +
            std::string(reinterpret_cast<const char*>(reader.nameField()), 17) + " protect " +
            std::to_string(reader.writeProtect()) + " media " +
            std::to_string(reader.mediaType()) + "\n";
    for (int32_t slot = 0; slot < d88::kTrackSlots; ++slot) {
      std::vector<uint8_t> data;
      const int32_t count = reader.readRecordHeaders(slot, headers.data(), 4096, &data);
      // The word "track" tells a slot whose table entry is set but which has no records from a
      // slot with no entry at all.
      text += "slot " + std::to_string(slot) + (reader.trackOffset(slot) != 0 ? " track" : "") +
              ":";
      for (int32_t k = 0; k < count; ++k) {
        const d88::RecordHeader& h = headers[static_cast<size_t>(k)];
        // Both the declared size and the bytes available are printed, so a record held short shows
        // up as a difference.
        text += formatted(" %d/%d/%d/%d c%d d%d m%d s%d %d/%d", h.c, h.h, h.r, h.n,
                          h.sectorCount, h.density, h.deleted, h.status, h.dataSize,
                          h.dataAvailable);
      }
      // The track's data goes in unescaped, so tests can compare contents and also search the text
      // for a byte value.
      text += " " + std::string(data.begin(), data.end()) + "\n";
    }
  }
  return text;
}

// One disk of the round trip: a label for failure messages and a function that builds the image
// afresh on each call.
struct Disk {
  const char* label;
  std::function<d88test::Image()> image;
};

// Gives each disk the same header name. A raw image carries no name, so the round trip can restore
// it only by passing --name DISK to d88pack.
d88test::Image named(d88test::Image image) {
  image.name = "DISK";
  return image;
}

// The table is built on the first call and shared afterwards; the images themselves are made only
// when a test calls `image`.
const std::vector<Disk>& disks() {
  static const std::vector<Disk> all = {
      {"fat 2D", [] {
         d88test::FatVolume volume;
         volume.addFile("HELLO", "TXT", d88test::text("hello\n"));
         volume.addFile("BIG", "BIN", Bytes(9000, 0x42));
         return named(volume.image());
       }},
      {"pc98 2HD", [] { return named(d88test::pc98Volume()); }},
      {"hubasic", [] {
         d88test::HuBasicDisk disk;
         disk.addFile(0x01, "DATA", "BIN", Bytes(700, 0x33));
         return named(disk.image());
       }},
      {"n88", [] {
         d88test::N88Disk disk;
         disk.addFile("PROG", "BAS", 0x00, Bytes(600, 0x44));
         return named(disk.image());
       }},
  };
  return all;
}

// d88unpack --raw, then d88pack of the raw images, reads as the original:
// the listing, the files, -t and --info; d88pack of what d88pack wrote gives
// its bytes again; d88pack of the container gives its records again.
TEST(PackRoundTripTest, EveryBuilderDisk) {
  for (const Disk& disk : disks()) {
    SCOPED_TRACE(disk.label);
    const TempDir dir;
    const std::string work = dir.path().string();
    // Two images in the container, so --raw writes 01.img and 02.img and the image order is tested
    // as well.
    d88test::writeFile(dir.file("a.d88"), d88test::buildContainer({disk.image(), disk.image()}));
    const ToolRun raw = runOn("a.d88", {"--raw", "-d", "raw"}, work);
    ASSERT_EQ(raw.status, 0) << d88test::everything(raw);
    // The raw files are given in image order, and the one --name applies to both, which makes
    // b.d88 comparable with a.d88.
    const ToolRun pack =
        runPackTool({"--name", "DISK", "-o", "b.d88", "raw/01.img", "raw/02.img"}, work);
    ASSERT_EQ(pack.status, 0) << d88test::everything(pack);
    // Without -v or -j a successful pack prints nothing on either stream.
    EXPECT_EQ(pack.out, "");
    EXPECT_EQ(pack.err, "");
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"-l"}, {"-t"}, {"--info"}, {"-l", "-j"}}) {
      const ToolRun before = runOn("a.d88", mode, work);
      const ToolRun after = runOn("b.d88", mode, work);
      EXPECT_EQ(after.status, before.status) << mode[0];
      std::string afterOut = after.out;
      // -j names the container in each object.
      for (size_t at; (at = afterOut.find("\"b.d88\"")) != std::string::npos;) {
        // Both quoted names are 7 characters long, and the replacement does not contain the text
        // searched for, so the loop ends.
        afterOut.replace(at, 7, "\"a.d88\"");
      }
      EXPECT_EQ(afterOut, before.out) << mode[0];
      EXPECT_EQ(after.err, before.err) << mode[0];
    }
    ASSERT_EQ(runOn("a.d88", {"-s", "-d", "x"}, work).status, 0);
    ASSERT_EQ(runOn("b.d88", {"-s", "-d", "y"}, work).status, 0);
    // Compared as whole trees: paths and bytes must both agree between the two extractions.
    const std::vector<std::pair<std::string, Bytes>> before = filesUnder(dir.path() / "x");
    EXPECT_EQ(filesUnder(dir.path() / "y"), before);
    // Without this, two extractions that produced nothing would pass as equal.
    EXPECT_FALSE(before.empty());

    ASSERT_EQ(runPackTool({"-o", "c.d88", "b.d88"}, work).status, 0);
    // A container d88pack wrote must come back byte for byte, while the builder's a.d88 below is
    // held only to the same header fields and records.
    EXPECT_EQ(d88test::readFile(dir.file("c.d88")), d88test::readFile(dir.file("b.d88")));
    ASSERT_EQ(runPackTool({"-o", "d.d88", "a.d88"}, work).status, 0);
    EXPECT_EQ(recordsOf(dir.file("d.d88")), recordsOf(dir.file("a.d88")));
  }
}

// Every irregularity --info reports, packed and read back unchanged.
TEST(PackRoundTripTest, OdditiesKept) {
  const TempDir dir;
  d88test::Image image;
  // The explicit length of 7 keeps the NUL and the "xyz" after it, which a plain literal would
  // lose.
  image.name = std::string("ODD\0xyz", 7);
  image.mediaType = 0x30;
  // The data size is given apart from the size code `n`, so a record can hold less than it
  // declares: n = 1 means 128 << 1 = 256 bytes, but the fourth record of slot 0 gets 100.
  auto rec = [](uint8_t c, uint8_t h, uint8_t r, uint8_t n, size_t size, uint8_t fill) {
    d88test::SectorRecord record;
    record.c = c;
    record.h = h;
    record.r = r;
    record.n = n;
    record.data = Bytes(size, fill);
    return record;
  };
  // Out of order, a duplicate ID, a foreign cylinder and head, short data.
  image.tracks[0] = {rec(0, 0, 3, 1, 256, 1), rec(0, 0, 1, 1, 256, 2), rec(0, 0, 1, 1, 256, 3),
                     rec(5, 1, 2, 1, 100, 4)};
  // A deleted mark, a status, a sector count that disagrees.
  image.tracks[1] = {rec(0, 1, 1, 1, 256, 5), rec(0, 1, 2, 1, 256, 6)};
  image.tracks[1][0].sectorCount = 2;
  image.tracks[1][1].sectorCount = 2;
  image.tracks[2] = {rec(1, 0, 1, 2, 512, 7)};
  // The track has one record while its header claims nine.
  image.tracks[2][0].sectorCount = 9;
  // The remaining oddities are patched into the finished bytes, at offsets found from the layout.
  // Slot 3's table entry, at 0x20 + 4 * 3 = 0x2C, is set to the file's length, so that track
  // starts where the data ends.
  Bytes bytes = d88test::buildImage(image);
  // Record 1 of slot 1: the deleted mark and a status of 0xB0; the
  // protect byte.
  const size_t slot1 = static_cast<size_t>(d88test::laidOutTrackOffset(image, 1));
  bytes[slot1 + 7] = 0x10;
  bytes[slot1 + 8] = 0xB0;
  // Offset 6 of a D88 record header is the density byte, just before the deleted mark at 7 and the
  // status at 8.
  bytes[slot1 + 6] = 0x40;
  bytes[0x1A] = 0x10;
  // A track of no records at the image's end.
  d88test::putLe32(bytes, 0x20 + 4 * 3, static_cast<uint32_t>(bytes.size()));
  d88test::writeFile(dir.file("odd.d88"), bytes);
  const std::string work = dir.path().string();
  const ToolRun pack = runPackTool({"-o", "out.d88", "odd.d88"}, work);
  ASSERT_EQ(pack.status, 0) << d88test::everything(pack);
  EXPECT_EQ(recordsOf(dir.file("out.d88")), recordsOf(dir.file("odd.d88")));
  // Stricter than the line before: the layout must match too, including the table entry of the
  // track with no records.
  EXPECT_EQ(d88test::readFile(dir.file("out.d88")), bytes);
  const ToolRun before = runOn("odd.d88", {"--info", "-v"}, work);
  const ToolRun after = runOn("out.d88", {"--info", "-v"}, work);
  EXPECT_EQ(after.out, before.out);
  EXPECT_EQ(after.status, before.status);
  // Shows that the patched status really was reported, so the equal outputs above are not equal
  // merely by both leaving it out.
  EXPECT_NE(before.out.find(formatted(kStatus, 0xB0)), std::string::npos) << before.out;
}

// The options that set header fields, the media a geometry gives, -v, -j,
// a name cut to 16 bytes, --blank with --fill.
TEST(PackOptionsTest, HeaderFieldsAndLines) {
  const TempDir dir;
  const std::string work = dir.path().string();
  // 40 * 2 * 16 * 256 = 327680 bytes, with no geometry given: the tool has to find 40x2x16x256
  // from the file.
  d88test::writeFile(dir.file("a-very-long-file-name.2d"), Bytes(40 * 2 * 16 * 256, 0x11));
  // Images keep the order of the arguments: blank, file, blank. --fill and --protect hold for the
  // whole run wherever they stand; --protect comes last, yet the first image is protected too.
  const ToolRun run = runPackTool({"-v", "--blank", "77x2x8x1024", "--fill", "0x00",
                                   "a-very-long-file-name.2d", "--blank", "80x2x9x512",
                                   "--protect", "-o", "out.d88"},
                                  work);
  ASSERT_EQ(run.status, 0) << d88test::everything(run);
  // The name comes from the file without its extension, 21 characters, of which the first 16,
  // "a-very-long-file", are stored.
  EXPECT_EQ(run.err, formatted(kPackNameCut, "a-very-long-file-name"));
  // Each size is the 688-byte header and track table plus 16 bytes of header and the data per
  // record: 688 + 77 * 2 * 8 * (16 + 1024) = 1281968 for the first image.
  EXPECT_EQ(run.out, formatted(kPackImageLine, 1, "", "2HD", "77x2x8x1024", "1281968") +
                         formatted(kPackImageLine, 2, "a-very-long-file", "2D", "40x2x16x256",
                                   "348848") +
                         formatted(kPackImageLine, 3, "", "2DD", "80x2x9x512", "761008"));
  const std::string records = recordsOf(dir.file("out.d88"));
  // recordsOf counts images from 0 and the -v lines from 1, so this is the image listed as 2.
  EXPECT_NE(records.find("image 1 name a-very-long-file"), std::string::npos);
  // The values are decimal: protect 16 is 0x10, media 16 is 0x10 (2DD) and, in the next check,
  // media 32 is 0x20 (2HD).
  EXPECT_NE(records.find("protect 16 media 16\nslot 0 track: 0/0/1/2 c9 d0 m0 s0 512/512 0/0/2/2"),
            std::string::npos);
  // --fill 0x00 for the blank images.
  EXPECT_NE(records.find("protect 16 media 32\nslot 0 track: 0/0/1/3 c8 d0 m0 s0 1024/1024 "),
            std::string::npos);
  // 0xE5 is the fill used when --fill is not given, as the --pad case of the next test shows; none
  // may be left here.
  EXPECT_EQ(records.find(std::string(1, '\xE5')), std::string::npos);

  // --name replaces the name from the file, and --media replaces the 2D that the geometry gave
  // above. With -n the pack still succeeds, because nothing is at j.d88 yet.
  const ToolRun json = runPackTool({"-j", "-n", "--name", "X", "--media", "2dd",
                                    "a-very-long-file-name.2d", "-o", "j.d88"},
                                   work);
  ASSERT_EQ(json.status, 0) << d88test::everything(json);
  EXPECT_EQ(json.out,
            "{\"container\":\"j.d88\",\"image\":1,\"source\":\"plain\",\"input\":"
            "\"a-very-long-file-name.2d\",\"imageName\":\"X\",\"storedImageName\":\"58\","
            "\"media\":\"2DD\",\"geometry\":\"40x2x16x256\",\"size\":348848}\n");

  // -u: the name given in UTF-8 is stored in Shift_JIS, shown in UTF-8.
  const ToolRun utf8 = runPackTool(
      {"-u", "-v", "--name", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "--blank", "1x1x1x128", "-o", "u.d88"},
      work);
  ASSERT_EQ(utf8.status, 0) << d88test::everything(utf8);
  // Three characters become six Shift_JIS bytes; the second bytes of the last two are the ASCII
  // letters X and g.
  EXPECT_NE(recordsOf(dir.file("u.d88")).find("image 0 name \x83\x65\x83X\x83g\0"), std::string::npos);
  EXPECT_NE(utf8.out.find(": \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 (2D, 1x1x1x128"), std::string::npos)
      << utf8.out;
}

// Each bad input: a message naming the file and the reason, status 1,
// nothing written (what was at OUTPUT stays).
TEST(PackBadInputTest, NothingWritten) {
  const TempDir dir;
  const std::string work = dir.path().string();
  d88test::writeFile(dir.file("odd.bin"), Bytes(1234, 0));
  // 100 bytes short of 40x2x16x256, but 327580 - 163840 = 163740 bytes too long for 40x2x8x256, so
  // one file serves both geometry cases.
  d88test::writeFile(dir.file("short.2d"), Bytes(40 * 2 * 16 * 256 - 100, 0x22));
  d88test::FatVolume volume;
  Bytes container = d88test::buildImage(volume.image());
  d88test::writeFile(dir.file("whole.d88"), container);
  container.resize(container.size() - 1000);
  d88test::writeFile(dir.file("cut.d88"), container);
  // Every slot of the table at the first track: a copy would hold its
  // records 164 times, twice the file.
  d88test::Image shared = volume.image();
  // 0x2B0 is 688, the first byte after the 32-byte header and the table of 164 four-byte offsets.
  for (int slot = 0; slot < 164; ++slot) shared.trackOffsets[slot] = 0x2B0;
  d88test::writeFile(dir.file("shared.d88"), d88test::buildImage(shared));
  std::filesystem::create_directories(dir.path() / "folder");
  std::vector<std::string> many;
  // 65 images, one more than the 64 the message states.
  for (int i = 0; i < 65; ++i) {
    many.push_back("--blank");
    many.push_back("1x1x1x128");
  }
  many.push_back("-o");
  many.push_back("out.d88");
  // One refused command line. `usage` marks an error in the arguments themselves, which is
  // followed by the usage text.
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::string err;  // where it says it all; else the start of it
    bool usage;
  };
  const std::vector<Case> cases = {
      {"unknown size", {"-o", "out.d88", "odd.bin"}, formatted(kNotDiskImage, "odd.bin"), false},
      {"geometry cut short",
       {"--geometry", "40x2x16x256", "-o", "out.d88", "short.2d"},
       formatted(kPackCutShort, "short.2d", "40x2x16x256", "100"), false},
      {"geometry too small",
       {"--geometry", "40x2x8x256", "-o", "out.d88", "short.2d"},
       formatted(kPackTooLong, "short.2d", "40x2x8x256", "163740"), false},
      {"d88 cut short", {"-o", "out.d88", "whole.d88", "cut.d88"},
       formatted(kPackInputCutShort, "cut.d88", 1, "1000"), false},
      {"tracks that share records", {"-o", "out.d88", "shared.d88"},
       formatted(kPackSharedRecords, "shared.d88", 1), false},
      {"unreadable", {"-o", "out.d88", "folder"}, "folder: ", false},
      {"missing", {"-o", "out.d88", "nothing.2d"}, "nothing.2d: ", false},
      {"output is input", {"-o", "whole.d88", "whole.d88"},
       formatted(kPackOutputIsInput, "whole.d88"), false},
      {"unknown media", {"--media", "3hd", "-o", "out.d88", "whole.d88"},
       formatted(kPackUnknownMedia, "3hd"), true},
      {"unknown geometry", {"--geometry", "40x3x16x256", "-o", "out.d88", "short.2d"},
       formatted(kBadGeometry, "40x3x16x256"), true},
      {"bad fill", {"--fill", "100", "-o", "out.d88", "short.2d"},
       formatted(kPackBadFill, "100"), true},
      {"no output", {"whole.d88"}, kPackNoOutput, true},
      {"no input", {"-o", "out.d88"}, kPackNoInput, true},
      {"too many images", many, formatted(kPackTooManyImages, 64), false},
      {"no directory", {"-o", "none/out.d88", "whole.d88"},
       formatted(kPackNoDirectory, "none/"), false},
  };
  // Read once before the loop; whole.d88 is an input in several cases and the output in one, and
  // must keep these bytes through all of them.
  const Bytes before = d88test::readFile(dir.file("whole.d88")).value();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ToolRun run = runPackTool(c.arguments, work);
    EXPECT_EQ(run.status, 1) << d88test::everything(run);
    EXPECT_EQ(run.out, "");
    if (c.usage) {
      EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
      EXPECT_NE(run.err.find("Usage: d88pack"), std::string::npos) << run.err;
    } else if (c.err.back() == '\n') {
      // An expected text ending in a newline is the complete message, so nothing may follow it.
      // The others, such as "folder: ", fix only the start, and the reason after it is left open.
      EXPECT_EQ(run.err, c.err);
    } else {
      EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
    }
    // Holds only while no earlier step has made out.d88, so the successful --pad run has to stay
    // after this loop.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.d88"));
    EXPECT_EQ(d88test::readFile(dir.file("whole.d88")), before);
    for (const std::string& name : dir.entries()) {
      // The temporary file's name contains this text; a refused run must not leave one behind.
      EXPECT_EQ(name.find(".d88unpack-"), std::string::npos) << name;
    }
  }

  // --pad fills what the geometry lacks.
  const ToolRun padded =
      runPackTool({"--geometry", "40x2x16x256", "--pad", "-o", "out.d88", "short.2d"}, work);
  ASSERT_EQ(padded.status, 0) << d88test::everything(padded);
  // (No file system reads it: status 2, the image written all the same.)
  EXPECT_EQ(runOn("out.d88", {"--raw", "-d", "raw"}, work).status, 2);
  // The 327580 bytes of the file, then 100 bytes of the default fill, make up the full 327680.
  Bytes expected(40 * 2 * 16 * 256 - 100, 0x22);
  expected.resize(expected.size() + 100, 0xE5);
  EXPECT_EQ(d88test::readFile(dir.file("raw/01.img")), expected);

  // -n with an OUTPUT that exists.
  const ToolRun kept = runPackTool({"-n", "-o", "out.d88", "whole.d88"}, work);
  // Relies on the out.d88 that the --pad run above left in place.
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, std::string("out.d88: ") + kKept);
  // It must still be the padded image; had -n let it be replaced, it would hold the image of
  // whole.d88.
  EXPECT_NE(d88test::readFile(dir.file("out.d88")), before);
  // A hard link to an input is that input.
  std::filesystem::create_hard_link(dir.path() / "whole.d88", dir.path() / "link.d88");
  // The two paths differ, so comparing names would not find this; the message names the input, not
  // the link.
  const ToolRun linked = runPackTool({"-o", "link.d88", "whole.d88"}, work);
  EXPECT_EQ(linked.status, 1);
  EXPECT_EQ(linked.err, formatted(kPackOutputIsInput, "whole.d88"));
}

// Starts a large pack in the background, sends TERM after 5, 20 and 60 milliseconds in turn, and
// checks the directory each time: no temporary name, and the output either complete or absent.
TEST(PackSignalTest, NothingAtTheNameAfterASignal) {
  D88TEST_SKIP_UNLESS_POSIX();  // sh, kill
  const TempDir dir;
  std::vector<std::string> arguments = {"-o", "big.d88"};
  // Each input is 1261568 bytes, so the finished container is about 77 MB and takes a while to
  // write.
  for (int i = 0; i < 60; ++i) {
    d88test::writeFile(dir.file(std::to_string(i) + ".hdm"), Bytes(77 * 2 * 8 * 1024, 0x5A));
  }
  std::string inputs;
  for (int i = 0; i < 60; ++i) inputs += " " + std::to_string(i) + ".hdm";
  for (const char* delay : {"0.005", "0.02", "0.06"}) {
    // The error output of kill is dropped because the job may have ended already, and the closing
    // `true` gives the shell status 0 however the job ended.
    const std::string run = "cd '" + dir.path().string() + "' && '" + d88test::packToolPath() +
                            "' -o big.d88" + inputs + " >/dev/null & sleep " + delay +
                            "; kill -TERM $! 2>/dev/null; wait $!; true";
    ASSERT_EQ(std::system(run.c_str()), 0);
    for (const std::string& name : dir.entries()) {
      EXPECT_EQ(name.find(".d88unpack-"), std::string::npos) << delay << ": " << name;
    }
    // Whole or not there at all.
    if (std::filesystem::exists(dir.path() / "big.d88")) {
      // 60 images of 688 + 1232 * 1040 = 1281968 bytes each, 76918080 in all; any other size would
      // be a partial file under the final name.
      EXPECT_EQ(std::filesystem::file_size(dir.path() / "big.d88"),
                60u * (688 + 77 * 2 * 8 * (16 + 1024)));
      // Removed so that the next delay starts without it; otherwise a container from this round
      // could be taken for the next one's.
      std::filesystem::remove(dir.path() / "big.d88");
    }
  }
}

}  // namespace
}  // namespace d88unpack
