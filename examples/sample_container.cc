/*
 * Builds the bytes of a two-image container in memory. Each volume function fills a FatVolume with
 * fixed names, dates and contents, and sampleContainer turns both into images and joins them, the
 * first volume ahead of the second. Nothing here depends on a clock or on input, so the result can
 * be compared byte for byte with a stored copy.
 */
#include "examples/sample_container.h"

#include <string>

#include "testing/fat_volume.h"

namespace d88test {

namespace {

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

FatVolume firstVolume() {
  FatVolume volume;
  const uint16_t date = fatDate(1988, 6, 15);
  volume.setEntry(0, directoryEntry("SAMPLE", "DSK", 0x08, 0, 0, date,
                                    fatTime(9, 0, 0)));
  volume.addFile("README", "TXT",
                 text("This disk was made for d88unpack.\r\n"
                      "Every plain file in its root directory is extracted.\r\n"),
                 date, fatTime(9, 12, 30));
  // 37 is odd, so i * 37 + 11 modulo 256 passes through all 256 byte values before it repeats: 11,
  // 48, 85 and so on, six rounds in 1536 bytes.
  Bytes binary(1536);
  for (size_t i = 0; i < binary.size(); ++i) {
    binary[i] = static_cast<uint8_t>(i * 37 + 11);
  }
  volume.addFile("PATTERN", "BIN", binary, date, fatTime(9, 20, 4));
  volume.addFile("EMPTY", "DAT", Bytes(), date, fatTime(9, 21, 0));

  // A file spread over three clusters out of order, with a short last piece.
  Bytes fragmented;
  for (int line = 1; line <= 60; ++line) {
    const std::string row = "line " + std::to_string(line) +
                            " of a file stored in three pieces\r\n";
    fragmented.insert(fragmented.end(), row.begin(), row.end());
  }
  // storeFile is given only clusters and bytes, so the entry set next has to repeat the chain's
  // first cluster, 60, and the size: 9 rows of 41 bytes and 51 of 42 make 2511.
  volume.storeFile({60, 45, 70}, fragmented);
  volume.setEntry(4, directoryEntry("FRAGMENT", "TXT", 0x20, 60,
                                    static_cast<int32_t>(fragmented.size()),
                                    date, fatTime(10, 2, 58)));

  // "テスト.TXT" in Shift_JIS.
  volume.storeFile({80}, text("\x83\x65\x83\x58\x83\x67\r\n"));
  volume.setEntry(5, directoryEntry("\x83\x65\x83\x58\x83\x67", "TXT", 0x21,
                                    80, 8, date, fatTime(10, 30, 0)));
  // GAMES, a subdirectory (-r) holding one file.
  Bytes games = directoryEntry(".", "", 0x10, 90, 0, date, fatTime(11, 0, 0));
  // In FAT, ".." gives cluster 0 when the parent is the root directory.
  const Bytes parent = directoryEntry("..", "", 0x10, 0, 0, date, fatTime(11, 0, 0));
  const Bytes hello = text("10 PRINT \"HELLO\"\r\n");
  const Bytes game = directoryEntry("HELLO", "BAS", 0x20, 91, static_cast<int32_t>(hello.size()),
                                    date, fatTime(11, 5, 0));
  games.insert(games.end(), parent.begin(), parent.end());
  games.insert(games.end(), game.begin(), game.end());
  games.resize(1024, 0);  // the end of the directory
  volume.storeFile({90}, games);
  volume.storeFile({91}, hello);
  volume.setEntry(6, directoryEntry("GAMES", "", 0x10, 90, 0, date,
                                    fatTime(11, 0, 0)));
  // 0xE5 as the first byte marks a deleted FAT entry. The literal is split because the E of ELETED
  // is a hex digit and would otherwise be read as part of the escape.
  volume.setEntry(7, directoryEntry("\xE5" "ELETED", "TXT", 0x20, 0, 0));
  volume.storeFile({100}, text("COMMON.TXT of the first image\r\n"));
  volume.setEntry(8, directoryEntry("COMMON", "TXT", 0x20, 100, 31, date,
                                    fatTime(12, 0, 0)));
  return volume;
}

FatVolume secondVolume() {
  FatVolume volume;
  const uint16_t date = fatDate(1991, 11, 3);
  volume.addFile("COMMON", "TXT",
                 text("COMMON.TXT of the second image replaces the first.\r\n"),
                 date, fatTime(18, 45, 10));
  volume.addFile("NOTES", "TXT", text("Second disk.\r\n"), date,
                 fatTime(18, 46, 0));
  return volume;
}

}  // namespace

Bytes sampleContainer() {
  return buildContainer({firstVolume().image("SAMPLE 1"),
                         secondVolume().image("SAMPLE 2")});
}

}  // namespace d88test
