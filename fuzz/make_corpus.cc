// Writes the seed corpus of the fuzz targets into the directory given as its
// argument: the sample container and one small container per kind of damage.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "examples/sample_container.h"
#include "testing/archive_builder.h"
#include "testing/boot_image.h"
#include "testing/d88_builder.h"
#include "testing/fat_volume.h"
#include "testing/fbasic_disk.h"
#include "testing/hubasic_disk.h"
#include "testing/n88_disk.h"

namespace {

using d88test::Bytes;
using d88test::FatVolume;
using d88test::Image;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Only the system track and a few data tracks, to keep seeds small.
Image smallImage(const FatVolume& volume, int lastTrack = 4) {
  Image image = volume.image();
  image.tracks.erase(image.tracks.upper_bound(lastTrack), image.tracks.end());
  return image;
}

FatVolume filesVolume() {
  FatVolume volume;
  volume.setEntry(0, d88test::directoryEntry("LABEL", "", 0x08, 0, 0));
  volume.addFile("A", "TXT", text("first file\r\n"));
  volume.addFile("B", "BIN", Bytes(1500, 0x42));
  volume.addFile("EMPTY", "", Bytes());
  volume.setEntry(4, d88test::directoryEntry("\xE5GONE", "", 0x20, 0, 0));
  volume.setEntry(5, d88test::directoryEntry("SUB", "", 0x10, 0, 0));
  return volume;
}

// An N88-BASIC program of `lines` (number, body), each linked to the next as
// the interpreter stores them from address 1, ended by a link of zero.
Bytes n88Program(const std::vector<std::pair<uint16_t, Bytes>>& lines) {
  Bytes program;
  for (const auto& line : lines) {
    const size_t next = program.size() + 4 + line.second.size() + 1 + 1;
    const Bytes header = {static_cast<uint8_t>(next), static_cast<uint8_t>(next >> 8),
                          static_cast<uint8_t>(line.first),
                          static_cast<uint8_t>(line.first >> 8)};
    program.insert(program.end(), header.begin(), header.end());
    program.insert(program.end(), line.second.begin(), line.second.end());
    program.push_back(0x00);
  }
  program.push_back(0x00);
  program.push_back(0x00);
  return program;
}

// The plain sector image of `image`: every track's records in slot order,
// as they are stored (a whole disk of two heads, records stored 1 to S).
Bytes plainImage(const Image& image) {
  Bytes plain;
  for (const auto& track : image.tracks) {
    for (const d88test::SectorRecord& record : track.second) {
      plain.insert(plain.end(), record.data.begin(), record.data.end());
    }
  }
  return plain;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s DIRECTORY\n", argc > 0 ? argv[0] : "");
    return 1;
  }
  const std::string directory = argv[1];
  // Every D88 seed once more as NAME.raw, its last two bytes asking the
  // whole-run target for --raw (unpack_fuzzer.cc), so that the replay of the
  // seeds, under the sanitizers too, dumps every one of them.
  const auto seed = [&](const std::string& name, const Bytes& bytes) {
    d88test::writeFile(directory + "/" + name, bytes);
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".d88") != 0) return;
    Bytes raw = bytes;
    raw.push_back(0x04);
    raw.push_back(0x00);
    d88test::writeFile(directory + "/" + name + ".raw", raw);
  };

  // A seed once more for each of the other modes and options that the
  // whole-run target draws from its last two bytes (optionsFrom), so that
  // the replay of the seeds goes through each: NAME.MODE.
  const auto inEveryMode = [&](const std::string& name, const Bytes& bytes) {
    struct Drawn {
      const char* suffix;
      uint8_t more;  // the byte before the last
      uint8_t bits;  // the last
    };
    const Drawn modes[] = {
        {"list", 0x00, 0x41},   // -l -v
        {"json", 0x00, 0xC1},   // -l -v -u -j
        {"test", 0x02, 0x02},   // -t -r
        {"pipe", 0x80, 0x23},   // -p -a NAME...
        {"info", 0x40, 0x40},   // --info -v
        {"fixed", 0x10, 0x04},  // -s -f fixed, whose files are held to the records' bytes
        {"some", 0x00, 0x18},   // -n -i 2,4-70
        {"text", 0x80, 0x80},   // -a -u
        {"boot", 0x01, 0x00},   // -b
    };
    for (const Drawn& mode : modes) {
      Bytes drawn = bytes;
      drawn.push_back(mode.more);
      drawn.push_back(mode.bits);
      d88test::writeFile(directory + "/" + name + "." + mode.suffix, drawn);
    }
  };

  seed("sample.d88", d88test::sampleContainer());
  // Its last two bytes ask the whole-run target for -b -r (unpack_fuzzer.cc).
  Bytes boot = d88test::smallBootVolume();
  boot[boot.size() - 2] = 0x03;
  seed("boot-volume.d88", boot);
  seed("files.d88", d88test::buildImage(smallImage(filesVolume())));
  seed("short.d88", Bytes(687, 0));

  Image zeroSize = smallImage(filesVolume(), 1);
  zeroSize.imageSize = 0;
  seed("zero-image-size.d88", d88test::buildImage(zeroSize));

  Image negative = smallImage(filesVolume(), 2);
  negative.trackOffsets[2] = -100;
  negative.trackOffsets[3] = 0x7FFFFFFF;
  negative.imageSize = -688;
  seed("negative-offsets.d88", d88test::buildImage(negative));

  const Bytes whole = d88test::buildImage(smallImage(filesVolume(), 3));
  seed("truncated.d88", Bytes(whole.begin(), whole.end() - 1500));

  // Records of no data whose counts never fire the stop rule, with several
  // track slots pointing into the run a few records apart.
  Image run;
  for (int i = 0; i < 3000; ++i) {
    d88test::SectorRecord record;
    record.r = static_cast<uint8_t>(i % 7);
    record.sectorCount = 65535;
    run.tracks[0].push_back(record);
  }
  for (int slot = 1; slot < 80; ++slot) {
    run.trackOffsets[slot] = 688 + 16 * 3 * slot;
  }
  seed("long-run.d88", d88test::buildImage(run));

  Image counts = smallImage(filesVolume(), 2);
  counts.tracks[1][0].sectorCount = 0;
  counts.tracks[1][1].dataSize = 2000;
  counts.tracks[2][2].sectorCount = 1;
  counts.tracks[2][3].n = 2;
  seed("counts-and-sizes.d88", d88test::buildImage(counts));

  FatVolume chains;
  chains.storeFile({12, 13}, Bytes(2048, 0x43));
  chains.setFat(13, 12);  // a loop
  chains.setEntry(0, d88test::directoryEntry("LOOP", "", 0x20, 12, 9000));
  chains.setEntry(1, d88test::directoryEntry("OUT", "", 0x20, 500, 10));
  chains.setFat(401, 0xFFF);
  chains.setEntry(2, d88test::directoryEntry("END", "", 0x20, 401, 5000));
  chains.setEntry(3, d88test::directoryEntry("NEG", "", 0x20, 12, -1));
  chains.setFat(14, 0xFFF);
  chains.setEntry(4, d88test::directoryEntry("RUNON", "", 0x20, 14, 3000));
  chains.setEntry(5, d88test::directoryEntry("LONG", "", 0x20, 12, 100));
  seed("chains.d88", d88test::buildImage(smallImage(chains)));

  FatVolume names;
  names.storeFile({12}, text("name"));
  const char* const unsafe[] = {"", "..", ".", "../UP", "/ABS", "A/B"};
  for (int index = 0; index < 6; ++index) {
    names.setEntry(index, d88test::directoryEntry(unsafe[index], "", 0x20, 12, 4));
  }
  seed("names.d88", d88test::buildImage(smallImage(names)));

  const Bytes twoImages =
      d88test::buildContainer({smallImage(filesVolume()), smallImage(chains)});
  seed("two-images.d88", twoImages);
  inEveryMode("two-images.d88", twoImages);

  // Small multi-image containers, quick to mutate: names shared between
  // images, an image without a system track (its buffers carry over), and
  // an entry named like the container the whole-run target reads.
  FatVolume later;
  later.addFile("A", "TXT", text("replaced by a later image\r\n"));
  later.addFile("input", "d88", text("must not replace the container"));
  Image bare = smallImage(later, 2);
  bare.tracks.erase(1);
  seed("three-images.d88",
       d88test::buildContainer({smallImage(filesVolume(), 2), smallImage(later, 2), bare}));

  // An image of another system's 256-byte records, which no file system
  // reads, between two that the fixed geometry does.
  Image other;
  for (int slot = 0; slot < 2; ++slot) {
    for (int r = 1; r <= 16; ++r) {
      d88test::SectorRecord record;
      record.h = static_cast<uint8_t>(slot);
      record.r = static_cast<uint8_t>(r);
      record.n = 1;
      record.data.assign(256, static_cast<uint8_t>(r));
      other.tracks[slot].push_back(record);
    }
  }
  // A Hu-BASIC disk cut to its first tracks: a fragmented file, a text of
  // size 0, a boot program.
  d88test::HuBasicDisk hu;
  hu.writeRecords(0, d88test::huBasicEntry(0x01, "IPL", "Sys", 300, 48));
  hu.addFile(0x01, "GAME", "BIN", Bytes(5000, 0x47));
  hu.addFile(0x04, "NOTE", "TXT", text("hello\r\x1A"), {0x89, 0x45, 0x07, 0x09, 0x05}, 0);
  hu.storeFile({4, 2}, Bytes(6000, 0x48));
  hu.setEntry(2, d88test::huBasicEntry(0x02, "\xB1\x80", "BAS", 6000, 4));
  Image huImage = hu.image("X1");
  huImage.tracks.erase(huImage.tracks.find(5), huImage.tracks.end());
  seed("hubasic.d88", d88test::buildImage(huImage));
  // Programs of every constant, prefix and comment, run with -a (its last
  // two bytes).
  d88test::HuBasicDisk huText;
  const auto huLine = [](uint16_t number, const Bytes& body) {
    const size_t length = body.size() + 5;
    Bytes line = {static_cast<uint8_t>(length), 0x00, static_cast<uint8_t>(number),
                  static_cast<uint8_t>(number >> 8)};
    line.insert(line.end(), body.begin(), body.end());
    line.push_back(0x00);
    return line;
  };
  Bytes program = huLine(10, {0x93, 0x02, 0xF4, 0x12, 0x39, 0x30, 0xE2, 0x80, 0x0B, 0x14, 0x00,
                              0x3A, 0x0F, 0x1F, 0x00, 0x0D, 0x01, 0x00, 0x0E, 0x05, 0x00});
  for (const Bytes& line :
       {huLine(20, {0x15, 0x81, 0x40, 0x00, 0x00, 0x00, 0xFE, 0x8B, 0x22, 0xB1, 0x22, 0x3A,
                    0x18, 0x81, 0x40, 0, 0, 0, 0, 0, 0, 0xFF, 0xC8, 0xA6}),
        huLine(30, {0x94, 0x20, 0x31, 0x2C, 0x22, 0x3A, 0x22, 0x3A, 0x97, 0x80}),
        huLine(40, {0x3A, 0x27, 0x80, 0x12}), Bytes{0x00, 0x00}}) {
    program.insert(program.end(), line.begin(), line.end());
  }
  huText.addFile(0x02, "ALL", "BAS", program);
  huText.addFile(0x04, "NOTE", "ASC", text("10 A\r20 B\r\x1A"), {}, 0);
  Image huTextImage = huText.image("X1");
  huTextImage.tracks.erase(huTextImage.tracks.find(4), huTextImage.tracks.end());
  Bytes huTextBytes = d88test::buildImage(huTextImage);
  huTextBytes[huTextBytes.size() - 2] = 0x80;
  seed("hubasic-text.d88", huTextBytes);

  // An N88-BASIC disk cut to the tracks up to its system track: a program
  // with stale bytes after its end, a text, FAT copies that differ.
  d88test::N88Disk n88;
  n88.addFile("HELLO", "BAS", 0x80,
              Bytes({0x0C, 0x00, 0x0A, 0x00, 0x91, 0x22, 'h', 0x22, 0x00, 0x00, 0x00, 'x'}));
  n88.addFile("NOTE", "TXT", 0x00, text("note\x1A"));
  n88.storeFile({2, 3}, Bytes(3000, 0x4E));
  n88.setEntry(2, d88test::n88Entry("\xB1\xE0", "", 0x01, 2));
  // A program of every kind of token the listing shows: keywords, strings,
  // a comment stored as :REM', ELSE after its colon, DATA, digits, octal,
  // hexadecimal, line numbers and pointers, integers, floats of both
  // lengths and codes it does not know; in cluster 4, on a track the cut
  // keeps.
  n88.storeFile({4}, n88Program({{10, {0x92, ' ', ',', 0x0C, 0xFF, 0xE5}},
                          {20, {0x3A, 0x8F, 0xE9, ' ', 0x91, ':', 0x80}},
                          {30, {0x8F, ' ', 0x91}},
                          {40, {0x8B, ' ', 'A', 0xF1, 0x12, ' ', 0xDD, ' ', 0x0E, 0x0A, 0x00, ' ',
                                0x3A, 0x9F, ' ', 0x89, ' ', 0x0D, 0x0C, 0x00}},
                          {50, {'B', 0xF1, 0x11, ',', 0x1A, ',', 0x0F, 0xFF, ',', 0x1C, 0x00,
                                0x80, ',', 0x0B, 0x08, 0x00, ',', 0xFF, 0x86, '(', 0xF4, 0x1C,
                                0x39, 0x30, ')', ',', 0x8A, ' ', 0x0D, 0x34, 0x12}},
                          {60, {0x1D, 0x00, 0x00, 0x40, 0x81, ',', 0x1D, 0x00, 0x00, 0x00, 0x00,
                                ',', 0x1F, 0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x7D}},
                          {70, {0x84, ' ', '1', ',', '"', ':', 0x91, '"', ':', 0x81}},
                          {80, {0x80, 0x05, 0xFF, 0x01}}}));
  n88.setEntry(3, d88test::n88Entry("TOKENS", "BAS", 0x80, 4));
  n88.setFatCopy(2, 3, 0xC2);
  Image n88Image = n88.image("PC88");
  for (int slot = 6; slot < 80; ++slot) {
    if (slot != 37) n88Image.tracks.erase(slot);
  }
  seed("n88.d88", d88test::buildImage(n88Image));
  // The same program written with -p -a (its last two bytes).
  Bytes n88Text = d88test::buildImage(n88Image);
  n88Text[n88Text.size() - 2] = 0x80;
  n88Text[n88Text.size() - 1] = 0x03;
  seed("n88-text.d88", n88Text);

  // An F-BASIC disk cut to its first data tracks: machine code over two
  // clusters, a text, a trailer out of place, a chain into a free cluster.
  d88test::FBasicDisk fm;
  fm.addFile("GAME", 0x02, false, d88test::fbasicMachineCode(0x6000, Bytes(2100, 0x46), 0x6000));
  fm.addFile("LIST", 0x00, true, text("10 END\r\n\x1A"));
  Bytes misplaced = d88test::fbasicMachineCode(0x1000, text("x"), 0x1000);
  misplaced[2] = 0x09;
  fm.addFile("\xB1\x80", 0x02, false, misplaced);
  fm.storeFile({6, 7}, Bytes(3000, 0x4D));
  fm.setFat(7, 0xFF);
  fm.setEntry(3, d88test::fbasicEntry("DATA", 0x01, false, 6));
  Image fmImage = fm.image("FM7");
  fmImage.tracks.erase(fmImage.tracks.find(8), fmImage.tracks.end());
  seed("fbasic.d88", d88test::buildImage(fmImage));
  inEveryMode("fbasic.d88", d88test::buildImage(fmImage));

  // A 360 KB FAT volume whose boot record is 256 bytes of another
  // machine's code, read by its media byte FD: a file in cluster 2.
  Bytes raw360(720 * 512, 0);
  for (const size_t fat : {size_t{512}, size_t{3 * 512}}) {
    const uint8_t bytes[] = {0xFD, 0xFF, 0xFF, 0xFF, 0x0F};
    std::copy(std::begin(bytes), std::end(bytes), raw360.begin() + static_cast<long>(fat));
  }
  const Bytes entry360 = {'M', 'E', 'D', 'I', 'A', ' ', ' ', ' ', 'T', 'X', 'T', 0x20};
  std::copy(entry360.begin(), entry360.end(), raw360.begin() + 5 * 512);
  raw360[5 * 512 + 26] = 2;
  raw360[5 * 512 + 28] = 6;
  std::copy_n("media\n", 6, raw360.begin() + 12 * 512);
  Image media360 = d88test::imageFromRaw(raw360, 2, 9, 2, 0x00);
  media360.tracks[0][0].n = 1;
  media360.tracks[0][0].data.assign(256, 0x3E);
  seed("fat-media-byte.d88", d88test::buildImage(media360));

  // Whole 2HD volumes: a PC-98 disk of 1024-byte records, and 1.44 MB.
  seed("pc98-2hd.d88", d88test::buildImage(d88test::pc98Volume()));
  Bytes raw144(2880 * 512, 0);
  d88test::putBootParameters(raw144, {512, 1, 1, 2, 224, 2880, 0xF0, 9, 18, 2});
  for (const size_t fat : {size_t{512}, size_t{10 * 512}}) {
    raw144[fat] = 0xF0;
    raw144[fat + 1] = 0xFF;
    raw144[fat + 2] = 0xFF;
  }
  seed("2hd-1440.d88", d88test::buildImage(d88test::imageFromRaw(raw144, 2, 18, 2, 0x20)));

  // Plain sector images, which are no D88 containers: the whole Hu-BASIC
  // disk (327,680 bytes, a size of three geometries), and a 720 KB FAT
  // volume with a file. Their last bytes ask for the run.
  d88test::HuBasicDisk plainHu;
  plainHu.addFile(0x01, "GAME", "BIN", Bytes(5000, 0x47));
  plainHu.addFile(0x04, "NOTE", "TXT", text("hello\r\x1A"));
  seed("hubasic.2d", plainImage(plainHu.image()));
  Bytes raw720(1440 * 512, 0);
  d88test::putBootParameters(raw720, {512, 2, 1, 2, 112, 1440, 0xF9, 3, 9, 2});
  for (const size_t fat : {size_t{512}, size_t{4 * 512}}) {
    const uint8_t bytes[] = {0xF9, 0xFF, 0xFF, 0xFF, 0x0F};  // cluster 2 ends its chain
    std::copy(std::begin(bytes), std::end(bytes), raw720.begin() + static_cast<long>(fat));
  }
  const Bytes entry = d88test::directoryEntry("HELLO", "TXT", 0x20, 2, 12);
  std::copy(entry.begin(), entry.end(), raw720.begin() + 7 * 512);
  std::copy_n("hello, 720K\n", 12, raw720.begin() + 14 * 512);
  seed("fat-720.img", raw720);

  // Archives: a zip of a disk and a text file, a tar.gz of two disks, each
  // with three bytes after it that ask for the run.
  const Bytes files = d88test::buildImage(smallImage(filesVolume()));
  Bytes zip = d88test::buildZip({{"disk/files.d88", files}, {"readme.txt", text("hi\n")}});
  zip.insert(zip.end(), 3, 0);
  seed("disks.zip", zip);
  Bytes tarGz = d88test::gzipped(d88test::buildTar({{"a.d88", files}, {"b.2d", plainImage(plainHu.image())}}));
  tarGz.insert(tarGz.end(), 3, 0);
  seed("disks.tar.gz", tarGz);

  seed("other-system.d88",
       d88test::buildContainer({smallImage(filesVolume(), 2), other, bare}));
  return 0;
}
