// A container cut short while a run reads it, end to end: every file written
// from the pages it lost is reported damaged, as files whose records are
// missing are, and the run says the container changed.
#include "tool/entry_output.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/d88_builder.h"
#include "testing/fat_volume.h"
#include "testing/formatted.h"
#include "testing/run_tool.h"
#include "testing/temp_dir.h"
#include "tool/messages.h"

namespace d88unpack {
namespace {

using d88test::Bytes;
using d88test::formatted;

// Where the data of each record of 1024 `fill` bytes begins in `container`:
// the starts of the runs of that byte so long (a record's header never ends
// in it).
std::vector<size_t> recordsOf(const Bytes& container, uint8_t fill) {
  std::vector<size_t> starts;
  for (size_t at = 1; at + 1024 <= container.size(); ++at) {
    if (container[at] != fill || container[at - 1] == fill) continue;
    if (std::all_of(container.begin() + static_cast<std::ptrdiff_t>(at),
                    container.begin() + static_cast<std::ptrdiff_t>(at + 1024),
                    [&](uint8_t byte) { return byte == fill; })) {
      starts.push_back(at);
    }
  }
  return starts;
}

struct CutRun {
  int status = -1;
  Bytes out;
  std::string err;
};

// Runs the tool with `arguments` in `workDir`, its standard output a pipe
// of one page: once the first byte has come, the run is stopped in the
// write of what follows, and `container` is cut to `cut` bytes before the
// rest is read.
CutRun runAndCut(const std::vector<std::string>& arguments, const std::string& workDir,
                 const std::string& container, uintmax_t cut) {
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  fcntl(out[1], F_SETPIPE_SZ, 4096);
  const std::string errPath = workDir + "/stderr";
  const pid_t child = fork();
  if (child == 0) {
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || chdir(workDir.c_str()) != 0) _exit(127);
    dup2(out[1], 1);
    dup2(err, 2);
    close(out[0]);
    std::vector<char*> argv;
    const std::string tool = d88test::toolPath();
    argv.push_back(const_cast<char*>(tool.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    unsetenv("D88UNPACK");
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  CutRun run;
  uint8_t buffer[4096];
  bool cutDone = false;
  for (;;) {
    const ssize_t got = read(out[0], buffer, cutDone ? sizeof buffer : 1);
    if (got <= 0) break;
    run.out.insert(run.out.end(), buffer, buffer + got);
    if (!cutDone) {
      std::filesystem::resize_file(container, cut);
      cutDone = true;
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const std::optional<Bytes> err = d88test::readFile(errPath);
  if (err) run.err.assign(err->begin(), err->end());
  return run;
}

// A disk of the fixed geometry, small enough to be seen in place: 60 small
// files, whose listing objects fill more than the pipe and the run's buffer,
// and A, a file larger than them, in one of whose writes the run is stopped;
// then G and B. The container is cut at a page boundary inside G: G's
// records from there on and all of B's are lost; the bytes before were the
// container's.
TEST(EntryOutputTest, FilesFromPagesLostMidRunAreDamaged) {
  d88test::FatVolume volume;
  Bytes small;
  for (int f = 0; f < 60; ++f) {
    const Bytes content(100, static_cast<uint8_t>(f));
    volume.addFile("F" + std::to_string(10 + f), "BIN", content);
    small.insert(small.end(), content.begin(), content.end());
  }
  volume.addFile("A", "BIN", Bytes(150 * 1024, 0x41));
  volume.addFile("G", "BIN", Bytes(8 * 1024, 0x47));
  volume.addFile("B", "BIN", Bytes(3 * 1024, 0x42));
  const Bytes bytes = d88test::buildImage(volume.image());
  const std::vector<size_t> g = recordsOf(bytes, 0x47);
  ASSERT_EQ(g.size(), 8u);
  const size_t cut = (g[3] / 4096 + 1) * 4096;
  ASSERT_LT(cut, g[7]);
  const int32_t lostOfG = static_cast<int32_t>(
      std::count_if(g.begin(), g.end(), [&](size_t at) { return at + 1024 > cut; }));

  const d88test::TempDir dir;
  const std::string container = dir.file("cut.d88");
  const std::string work = dir.file("work");
  std::filesystem::create_directories(work);
  const std::string changed = formatted(kContainerChanged, container.c_str());

  // -p: the bytes as the run read them, zeros where the pages were lost.
  d88test::writeFile(container, bytes);
  CutRun run = runAndCut({"-p", container}, work, container, cut);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.err, formatted(kDamagedRecords, "G.BIN", lostOfG, 0) +
                         formatted(kDamagedRecords, "B.BIN", 3, 0) + changed);
  Bytes want = small;
  want.insert(want.end(), 150 * 1024, 0x41);
  for (const size_t at : g) {
    for (size_t k = at; k < at + 1024; ++k) want.push_back(k < cut ? 0x47 : 0);
  }
  want.insert(want.end(), 3 * 1024, 0);
  EXPECT_TRUE(run.out == want) << run.out.size();

  // The plain run with -j: each file written, the two damaged ones so, with
  // their counts; the listing is the pipe the run is stopped in.
  d88test::writeFile(container, bytes);
  run = runAndCut({"-j", "-d", "out", container}, work, container, cut);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.err, formatted(kDamagedRecords, "G.BIN", lostOfG, 0) +
                         formatted(kDamagedRecords, "B.BIN", 3, 0) + changed);
  const std::string listing(run.out.begin(), run.out.end());
  EXPECT_NE(listing.find("\"result\":\"damaged\",\"bytes\":8192,\"missingRecords\":" +
                         std::to_string(lostOfG) + ",\"badRecords\":0}"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("\"result\":\"damaged\",\"bytes\":3072,\"missingRecords\":3,"
                         "\"badRecords\":0}"),
            std::string::npos)
      << listing;
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 63);
  const std::optional<Bytes> a = d88test::readFile(work + "/out/A.BIN");
  ASSERT_TRUE(a.has_value());
  EXPECT_TRUE(*a == Bytes(150 * 1024, 0x41));
  const std::optional<Bytes> b = d88test::readFile(work + "/out/B.BIN");
  ASSERT_TRUE(b.has_value());
  EXPECT_TRUE(*b == Bytes(3 * 1024, 0));
}

}  // namespace
}  // namespace d88unpack
