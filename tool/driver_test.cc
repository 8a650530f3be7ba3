// End-to-end tests of the program's frame: arguments, opening, exit status.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>

#include "testing/d88_builder.h"
#include "testing/fat_volume.h"
#include "testing/run_tool.h"
#include "testing/temp_dir.h"
#include "tool/driver.h"
#include "tool/messages.h"

namespace d88unpack {
namespace {

using d88test::runTool;
using d88test::TempDir;

TEST(DriverTest, WrongArgumentCountPrintsUsageWithTheInvocationName) {
  const TempDir work;
  for (const auto& argv : std::vector<std::vector<std::string>>{
           {"./my-unpack"}, {"unpack", "a.d88", "b.d88"}}) {
    const d88test::ToolRun run = runTool(argv, work.path().string());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Usage: " + argv[0] + " [d88file]\n");
  }
  EXPECT_TRUE(work.entries().empty());
}

TEST(DriverTest, NoArgumentVectorAtAll) {
  const TempDir work;
  const d88test::ToolRun run = runTool({}, work.path().string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Usage:  [d88file]\n");
}

TEST(DriverTest, EmptyArgumentVectorInProcess) {
  const char* const argv[] = {nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(runDriver(0, argv), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Usage:  [d88file]\n");
}

TEST(DriverTest, ContainerThatCannotBeOpened) {
  const TempDir work;
  const std::string expected =
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
      "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x0A";
  for (const std::string& path : {work.file("absent.d88"), work.path().string()}) {
    const d88test::ToolRun run = runTool({"d88unpack", path}, work.path().string());
    EXPECT_EQ(run.status, 1) << path;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, expected);
  }
}

TEST(DriverTest, FileShorterThanOneHeaderIsAnEmptyContainer) {
  const TempDir work;
  const TempDir input;
  d88test::writeFile(input.file("short.d88"), d88test::Bytes(687, 0x41));
  const d88test::ToolRun run =
      runTool({"d88unpack", input.file("short.d88")}, work.path().string());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(work.entries().empty());
}

}  // namespace
}  // namespace d88unpack

namespace d88unpack {
namespace {

using d88test::Bytes;
using d88test::FatVolume;

// A working directory inside a fresh root, with the container beside it, so
// that anything written outside the working directory shows in the root.
class EndToEndTest : public ::testing::Test {
 protected:
  EndToEndTest() { std::filesystem::create_directory(work_); }

  d88test::ToolRun unpack(const Bytes& container,
                          const d88test::RunOptions& options = {}) {
    d88test::writeFile(input_, container);
    return runTool({"d88unpack", input_}, work_.string(), options);
  }
  std::optional<Bytes> file(const std::string& name) const {
    return d88test::readFile((work_ / name).string());
  }
  std::vector<std::string> workEntries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(work_)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  void expectNothingOutside() const {
    EXPECT_EQ(root_.entries(), (std::vector<std::string>{"input.d88", "work"}));
  }
  bool isRegularFile(const std::string& name) const {
    struct stat info;
    return lstat((work_ / name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }

  d88test::TempDir root_;
  const std::filesystem::path work_ = root_.path() / "work";
  const std::string input_ = root_.file("input.d88");
};

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST_F(EndToEndTest, ListsAndExtractsEveryImage) {
  FatVolume first;
  first.setEntry(0, d88test::directoryEntry("FIRST", "VOL", 0x08, 0, 0));
  first.addFile("HELLO", "TXT", text("hello, world\r\n"),
                d88test::fatDate(1987, 3, 14), d88test::fatTime(15, 9, 26));
  Bytes big(2500);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  first.addFile("BIG", "BIN", big);
  first.addFile("SAME", "TXT", text("from the first image"));

  FatVolume second;
  second.addFile("SAME", "TXT", text("second"));
  second.addFile("EMPTY", "", Bytes());

  FatVolume third;
  third.setEntry(0, d88test::directoryEntry("SUB", "", 0x10, 0, 0));

  const d88test::ToolRun run = unpack(d88test::buildContainer(
      {first.image("ONE"), second.image("TWO"), third.image("THREE")}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "FIRST.VOL           0 1980/00/00 00:00:00 V    \n"
            "HELLO.TXT          14 1987/03/14 15:09:26 A    \n"
            "BIG.BIN          2500 1980/00/00 00:00:00 A    \n"
            "SAME.TXT           20 1980/00/00 00:00:00 A    \n"
            "SAME.TXT            6 1980/00/00 00:00:00 A    \n"
            "EMPTY               0 1980/00/00 00:00:00 A    \n"
            "SUB                 0 1980/00/00 00:00:00 D    \n");
  EXPECT_EQ(workEntries(),
            (std::vector<std::string>{"BIG.BIN", "EMPTY", "HELLO.TXT", "SAME.TXT"}));
  EXPECT_EQ(file("HELLO.TXT"), text("hello, world\r\n"));
  EXPECT_EQ(file("BIG.BIN"), big);
  EXPECT_EQ(file("SAME.TXT"), text("second"));
  EXPECT_EQ(file("EMPTY"), Bytes());
  expectNothingOutside();
}

TEST_F(EndToEndTest, DamagedEntriesAreReportedAndTheRunSucceeds) {
  FatVolume volume;
  volume.storeFile({12}, text("escape"));
  volume.setEntry(0, d88test::directoryEntry("..", "", 0x20, 12, 6));
  volume.setEntry(1, d88test::directoryEntry("../OUT", "", 0x20, 12, 6));
  volume.setEntry(2, d88test::directoryEntry("/TMP/X", "", 0x20, 12, 6));
  volume.setEntry(3, d88test::directoryEntry("LOOP", "", 0x20, 20, 5000));
  volume.setFat(20, 21);
  volume.setFat(21, 20);
  volume.setEntry(4, d88test::directoryEntry("OK", "", 0x20, 12, 6));
  const d88test::ToolRun run = unpack(d88test::buildImage(volume.image()));
  EXPECT_EQ(run.status, 0);
  const std::string unsafe =
      ": \x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xAA\x95\x73\x90\xB3\x82"
      "\xC8\x82\xBD\x82\xDF\x8F\x91\x82\xAB\x8F\x6F\x82\xB5\x82\xDC\x82\xB9\x82"
      "\xF1\x0A";
  const std::string broken =
      ": \x83\x4E\x83\x89\x83\x58\x83\x5E\x83\x60\x83\x46\x81\x5B\x83\x93\x82"
      "\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x0A";
  EXPECT_EQ(run.err, ".." + unsafe + "../OUT" + unsafe + "/TMP/X" + unsafe +
                         "LOOP" + broken);
  EXPECT_EQ(run.out,
            "..                  6 1980/00/00 00:00:00 A    \n"
            "../OUT              6 1980/00/00 00:00:00 A    \n"
            "/TMP/X              6 1980/00/00 00:00:00 A    \n"
            "LOOP             5000 1980/00/00 00:00:00 A    \n"
            "OK                  6 1980/00/00 00:00:00 A    \n");
  EXPECT_EQ(workEntries(), (std::vector<std::string>{"LOOP", "OK"}));
  EXPECT_EQ(file("LOOP")->size(), 2048u);
  EXPECT_EQ(file("OK"), text("escape"));
  expectNothingOutside();
}

const char kWriteFailureBytes[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDF"
    "\x82\xDC\x82\xB9\x82\xF1\x2E\x20\x0A";

TEST_F(EndToEndTest, WriteFailureEndsTheRun) {
  FatVolume volume;
  volume.addFile("FIRST", "", text("1"));
  volume.addFile("FULL", "", Bytes(3000, 0x46));
  volume.addFile("LATER", "", text("3"));
  d88test::RunOptions options;
  options.fileSizeLimit = 2048;
  const d88test::ToolRun run = unpack(d88test::buildContainer(
      {volume.image(), volume.image()}), options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kWriteFailureBytes);
  EXPECT_EQ(run.out,
            "FIRST               1 1980/00/00 00:00:00 A    \n"
            "FULL             3000 1980/00/00 00:00:00 A    \n");
  EXPECT_EQ(workEntries(), (std::vector<std::string>{"FIRST", "FULL"}));
}

TEST_F(EndToEndTest, FileThatCannotBeCreatedEndsTheRun) {
  FatVolume volume;
  volume.addFile("TAKEN", "", text("x"));
  volume.addFile("LATER", "", text("y"));
  std::filesystem::create_directory(work_ / "TAKEN");
  const d88test::ToolRun run = unpack(d88test::buildImage(volume.image()));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kWriteFailureBytes);
  EXPECT_EQ(run.out, "TAKEN               1 1980/00/00 00:00:00 A    ");
  EXPECT_EQ(workEntries(), std::vector<std::string>{"TAKEN"});
}

TEST_F(EndToEndTest, ListingThatCannotBeWrittenFailsTheRun) {
  FatVolume volume;
  volume.addFile("KEPT", "", text("still extracted"));
  d88test::RunOptions options;
  options.stdoutPath = "/dev/full";
  const d88test::ToolRun run = unpack(d88test::buildImage(volume.image()), options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kWriteFailureBytes);
  EXPECT_EQ(file("KEPT"), text("still extracted"));
}

TEST_F(EndToEndTest, FilesGetTheEntrysDateAsLocalTime) {
  FatVolume volume;
  volume.addFile("DATED", "", text("1"), d88test::fatDate(1988, 6, 15),
                 d88test::fatTime(9, 12, 30));
  volume.addFile("NODATE", "", text("2"), d88test::fatDate(1988, 2, 30), 0);
  volume.addFile("EMPTY", "", Bytes(), d88test::fatDate(2000, 2, 29),
                 d88test::fatTime(23, 59, 58));
  const std::time_t before = std::time(nullptr);
  d88test::RunOptions options;
  options.environment = {"TZ=JST-9"};
  const d88test::ToolRun run = unpack(d88test::buildImage(volume.image()), options);
  EXPECT_EQ(run.status, 0);
  const auto mtime = [&](const char* name) {
    struct stat info;
    EXPECT_EQ(stat((work_ / name).c_str(), &info), 0) << name;
    return info.st_mtime;
  };
  EXPECT_EQ(mtime("DATED"), 582369150 - 9 * 3600);
  EXPECT_EQ(mtime("EMPTY"), 951868798 - 9 * 3600);
  EXPECT_GE(mtime("NODATE"), before - 1);
  // The listing is the same whatever the time zone.
  EXPECT_NE(run.out.find("DATED               1 1988/06/15 09:12:30 A    \n"),
            std::string::npos);
}

const char kUnsafeNameBytes[] =
    ": \x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xAA\x95\x73\x90\xB3\x82"
    "\xC8\x82\xBD\x82\xDF\x8F\x91\x82\xAB\x8F\x6F\x82\xB5\x82\xDC\x82\xB9\x82"
    "\xF1\x0A";

TEST_F(EndToEndTest, WhatIsAtAnOutputNameIsReplacedNeverWrittenThrough) {
  const std::string outsideFile = root_.file("outside.txt");
  const std::filesystem::path outsideDir = root_.path() / "outdir";
  d88test::writeFile(outsideFile, text("keep"));
  std::filesystem::create_directory(outsideDir);
  const auto at = [&](const char* name) { return (work_ / name).string(); };
  const struct {
    const char* name;
    std::function<int(const std::string&)> make;
  } cases[] = {
      {"FILE", [](const std::string& p) { d88test::writeFile(p, text("old")); return 0; }},
      {"HARDLINK", [&](const std::string& p) { return link(outsideFile.c_str(), p.c_str()); }},
      {"TOFILE", [](const std::string& p) { return symlink("../outside.txt", p.c_str()); }},
      {"TODIR", [](const std::string& p) { return symlink("../outdir", p.c_str()); }},
      {"DANGLING", [](const std::string& p) { return symlink("../nowhere", p.c_str()); }},
      {"FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0644); }},
      {"SOCKET",
       [](const std::string& p) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
         const int s = socket(AF_UNIX, SOCK_STREAM, 0);
         const int made = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
         close(s);
         return made;
       }},
      // A device node needs the privilege to make one; without it the name
      // is simply free.
      {"DEVICE",
       [](const std::string& p) {
         if (geteuid() == 0) return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3));
         return 0;
       }},
  };
  FatVolume volume;
  for (const auto& c : cases) {
    ASSERT_EQ(c.make(at(c.name)), 0) << c.name;
    volume.addFile(c.name, "", text(std::string("new ") + c.name));
  }
  const d88test::ToolRun run = unpack(d88test::buildImage(volume.image()));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  for (const auto& c : cases) {
    EXPECT_TRUE(isRegularFile(c.name)) << c.name;
    EXPECT_EQ(file(c.name), text(std::string("new ") + c.name)) << c.name;
  }
  EXPECT_EQ(d88test::readFile(outsideFile), text("keep"));
  EXPECT_TRUE(std::filesystem::is_empty(outsideDir));
  EXPECT_EQ(root_.entries(),
            (std::vector<std::string>{"input.d88", "outdir", "outside.txt", "work"}));
}

TEST_F(EndToEndTest, TheContainerIsNeverWrittenOver) {
  FatVolume first;
  first.addFile("SELF", "D88", text("would destroy the container"));
  first.addFile("AFTER", "TXT", text("after"));
  FatVolume second;
  second.addFile("TWO", "TXT", text("read from the container as it was"));
  const Bytes container =
      d88test::buildContainer({first.image(), second.image()});
  const std::string self = (work_ / "SELF.D88").string();
  const struct {
    const char* what;
    std::string argument;
    bool hardLink;  // the container stands outside, the name is a link to it
  } cases[] = {
      {"the name itself", "SELF.D88", false},
      {"another spelling", "../work/./SELF.D88", false},
      {"an absolute path", self, false},
      {"a hard link", input_, true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(work_);
    std::filesystem::create_directory(work_);
    d88test::writeFile(c.hardLink ? input_ : self, container);
    if (c.hardLink) {
      ASSERT_EQ(link(input_.c_str(), self.c_str()), 0);
    }
    const d88test::ToolRun run =
        runTool({"d88unpack", c.argument}, work_.string());
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.err, std::string("SELF.D88") + kUnsafeNameBytes) << c.what;
    EXPECT_EQ(run.out,
              "SELF.D88           27 1980/00/00 00:00:00 A    \n"
              "AFTER.TXT           5 1980/00/00 00:00:00 A    \n"
              "TWO.TXT            33 1980/00/00 00:00:00 A    \n")
        << c.what;
    EXPECT_EQ(d88test::readFile(self), container) << c.what;
    EXPECT_EQ(file("AFTER.TXT"), text("after")) << c.what;
    EXPECT_EQ(file("TWO.TXT"), text("read from the container as it was")) << c.what;
  }
}

TEST_F(EndToEndTest, ClosedStandardDescriptorsNeverReceiveAFile) {
  FatVolume volume;
  volume.addFile("A", "TXT", text("first file"));
  volume.addFile("B", "TXT", text("second file"));
  volume.setEntry(2, d88test::directoryEntry("BROKEN", "", 0x20, 500, 10));
  const std::string listing =
      "A.TXT              10 1980/00/00 00:00:00 A    \n"
      "B.TXT              11 1980/00/00 00:00:00 A    \n"
      "BROKEN             10 1980/00/00 00:00:00 A    \n";
  const std::string broken =
      "BROKEN: \x83\x4E\x83\x89\x83\x58\x83\x5E\x83\x60\x83\x46\x81\x5B\x83\x93"
      "\x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x0A";
  // The container takes the lowest free descriptor, the files the ones
  // after it: closing two or three shows where a file would have landed.
  const std::vector<std::vector<int>> closedSets = {{0}, {1}, {2}, {0, 1}, {1, 2},
                                                    {0, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : closedSets) {
    const auto isClosed = [&](int descriptor) {
      return std::count(closed.begin(), closed.end(), descriptor) > 0;
    };
    std::filesystem::remove_all(work_);
    std::filesystem::create_directory(work_);
    d88test::RunOptions options;
    options.closedDescriptors = closed;
    const d88test::ToolRun run = unpack(d88test::buildImage(volume.image()), options);
    const std::string what = "closed " + ::testing::PrintToString(closed);
    // Without descriptor 1 the listing cannot be delivered; every file is
    // still extracted.
    EXPECT_EQ(run.status, isClosed(1) ? 1 : 0) << what;
    EXPECT_EQ(run.out, isClosed(1) ? "" : listing) << what;
    EXPECT_EQ(run.err, isClosed(2) ? "" : broken + (isClosed(1) ? kWriteFailureBytes : ""))
        << what;
    EXPECT_EQ(file("A.TXT"), text("first file")) << what;
    EXPECT_EQ(file("B.TXT"), text("second file")) << what;
    EXPECT_EQ(file("BROKEN"), Bytes()) << what;
  }
}

TEST_F(EndToEndTest, AReaderOfTheListingThatGoesAway) {
  // Far more listing than the pipe holds, so that most of it is written
  // after the reader has gone.
  std::vector<d88test::Image> images;
  for (int image = 0; image < 4; ++image) {
    FatVolume volume;
    for (int f = 0; f < 96; ++f) {
      volume.addFile("F" + std::to_string(f), "", text("image " + std::to_string(image)));
    }
    images.push_back(volume.image());
  }
  d88test::RunOptions options;
  options.stdoutReaderLeavesAfterOneLine = true;
  const d88test::ToolRun run = unpack(d88test::buildContainer(images), options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kWriteFailureBytes);
  EXPECT_EQ(run.out, "F0                  7 1980/00/00 00:00:00 A    \n");
  EXPECT_EQ(workEntries().size(), 96u);
  for (int f = 0; f < 96; ++f) {
    EXPECT_EQ(file("F" + std::to_string(f)), text("image 3")) << f;
  }
}

TEST_F(EndToEndTest, AContainerThatCannotBeReadByPositionDoesNotOpen) {
  const std::string openFailure =
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
      "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x0A";
  FatVolume volume;
  volume.addFile("A", "", text("a"));
  d88test::Image image = volume.image();
  image.tracks.erase(image.tracks.upper_bound(1), image.tracks.end());
  const std::string fifo = root_.file("fifo.d88");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  d88test::RunOptions piped;
  piped.stdinBytes = d88test::buildImage(image);
  const struct {
    const char* what;
    std::string path;
    d88test::RunOptions options;
  } cases[] = {
      {"a FIFO with no writer", fifo, {}},
      {"a pipe on standard input", "/dev/stdin", piped},
  };
  for (const auto& c : cases) {
    const d88test::ToolRun run = runTool({"d88unpack", c.path}, work_.string(), c.options);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(run.err, openFailure) << c.what;
  }
  EXPECT_TRUE(workEntries().empty());
}

}  // namespace
}  // namespace d88unpack
