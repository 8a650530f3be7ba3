// A container seen in place that is cut short while it is open: the run
// goes on and finds zeros where the file no longer holds bytes, as it finds
// nothing where a copy comes back short.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "d88/d88_reader.h"
#include "testing/d88_builder.h"
#include "testing/temp_dir.h"
#include "tool/platform.h"

namespace d88unpack {
namespace {

TEST(PlatformPosixTest, AContainerCutShortInPlaceIsLostFromTheCut) {
  // Track 0 of 40 records of 1024 bytes of 0x5A: 40 KB, pages beyond 4 KB.
  d88test::Image image;
  for (uint8_t r = 1; r <= 40; ++r) {
    d88test::SectorRecord record;
    record.r = r;
    record.data.assign(1024, 0x5A);
    image.tracks[0].push_back(record);
  }
  const d88test::TempDir dir;
  const std::string path = dir.file("cut.d88");
  d88test::writeFile(path, d88test::buildImage(image));
  // In a child: the handlers are the whole process's.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    prepareProcess();
    d88::D88Reader reader;
    reader.allowInPlace(true);
    if (!reader.open(path.c_str()) || !reader.containerInPlace() || !reader.selectImage(0)) {
      _exit(2);
    }
    reader.setSectorRange(1, 40);
    // The walk over the track knows every record before the cut.
    uint8_t bytes[1024];
    if (reader.readSector(0, 0, 0, 40, 3, bytes, 1024) != 1024 || bytes[0] != 0x5A) _exit(3);
    const uint8_t* const inPlace = reader.sectorInPlace(0, 0, 0, 30, 3, 1024);
    if (inPlace == nullptr) _exit(4);
    std::filesystem::resize_file(path, 4096);
    // Record 30 lies far past the cut: its bytes in place are zeros now,
    // and known to be lost; a copy of record 29 comes back short, as a
    // read of a stream cut there would.
    if (inPlace[0] != 0 || inPlace[1023] != 0) _exit(5);
    if (!d88::lostInPlace(inPlace, 1024)) _exit(6);
    if (reader.readSector(0, 0, 0, 29, 3, bytes, 1024) != 0) _exit(7);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace d88unpack
