// End-to-end tests of the program's frame: arguments, opening, exit status.
#include <gtest/gtest.h>

#include "testing/formatted.h"
#include "testing/system_differences.h"
#if D88TEST_POSIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "testing/boot_image.h"
#include "testing/d88_builder.h"
#include "testing/fat_volume.h"
#include "testing/modification_time.h"
#include "testing/run_tool.h"
#include "testing/temp_dir.h"
#include "tool/driver.h"
#include "tool/messages.h"

namespace d88unpack {
namespace {

using d88test::formatted;
using d88test::text;

using d88test::runTool;
using d88test::TempDir;

// The invocation name is echoed exactly as passed, path part included, so the expected text
// repeats "./my-unpack" and not a bare program name. A usage error must touch neither standard
// output nor the working directory, which is why both are compared along with the status.
TEST(DriverTest, NoArgumentPrintsUsageWithTheInvocationName) {
  const TempDir work;
  const d88test::ToolRun run = runTool({"./my-unpack"}, work.path().string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Usage: ./my-unpack [d88file]\n");
  EXPECT_TRUE(work.entries().empty());
}

// Starts the tool as a separate process with an empty argument vector, so argc is 0 on entry. The
// name in the usage line is then empty, which leaves two spaces in a row after the colon: the one
// before the name and the one after it.
TEST(DriverTest, NoArgumentVectorAtAll) {
  D88TEST_SKIP_UNLESS_POSIX();
#if D88TEST_POSIX
  const TempDir work;
  const d88test::ToolRun run = runTool({}, work.path().string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Usage:  [d88file]\n");
#endif
}

// Covers the same empty vector without a child process, so it also runs where the test above is
// skipped. argv[0] is a null pointer here, so runDriver has to decide by argc before it uses the
// name. Standard error must be captured before the call, and fetching the captured text ends the
// capture. The call also prepares the test process itself, as runDriver does for any caller.
TEST(DriverTest, EmptyArgumentVectorInProcess) {
  const char* const argv[] = {nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(runDriver(0, argv), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Usage:  [d88file]\n");
}

TEST(DriverTest, ContainerThatCannotBeOpened) {
  const TempDir work;
  // The message is spelled out as bytes instead of taken from the constants in messages.h, so a
  // change to the constant's text makes this test fail instead of being followed silently.
  const std::string expected =
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
      "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x0A";
  // Two different causes must give one and the same message: a name with nothing at it, and a
  // directory. The directory matters because on some systems opening one for reading succeeds and
  // only a later read fails, so the tool has to notice it while it is still opening the container.
  for (const std::string& path : {work.file("absent.d88"), work.path().string()}) {
    const d88test::ToolRun run = runTool({"d88unpack", path}, work.path().string());
    EXPECT_EQ(run.status, 1) << path;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, expected);
  }
}

TEST(DriverTest, FileShorterThanOneHeaderIsNoContainer) {
  const TempDir work;
  const TempDir input;
  // 687 bytes is one less than the 688 (0x2B0) bytes of an image header, so this is the largest
  // file that still cannot hold one. The input lives in its own temporary directory, which lets
  // the last check demand that the working directory stays completely empty.
  d88test::writeFile(input.file("short.d88"), d88test::Bytes(687, 0x41));
  const d88test::ToolRun run =
      runTool({"d88unpack", input.file("short.d88")}, work.path().string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  char expected[512];
  std::snprintf(expected, sizeof expected, kNotDiskImage, input.file("short.d88").c_str());
  EXPECT_EQ(run.err, expected);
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
  // Member initializers run before this body, so root_ exists and work_ already holds its path
  // when the directory is created. Every test in the fixture therefore starts with an empty
  // working directory and no container.
  EndToEndTest() { std::filesystem::create_directory(work_); }

  // Writes the container beside the working directory, then runs the tool inside the working
  // directory with the container's full path as its only argument. No option is passed, so tests
  // that use this helper see the default extraction. A second call in one test replaces the
  // container but leaves the earlier output files in place; a test that needs a fresh start clears
  // work_ itself.
  d88test::ToolRun unpack(const Bytes& container,
                          const d88test::RunOptions& options = {}) {
    d88test::writeFile(input_, container);
    return runTool({"d88unpack", input_}, work_.string(), options);
  }
  // The name is taken as UTF-8 on every platform. The optional keeps absence apart from emptiness:
  // comparing the result with Bytes() holds only for a file that was read and has no bytes,
  // because an empty optional never equals a value.
  std::optional<Bytes> file(const std::string& name) const {
    return d88test::readFile((work_ / std::filesystem::u8path(name)).u8string());
  }
  // Looks at the top level only and returns bare names. A directory iterator gives entries in no
  // promised order, so the names are sorted; expected lists in the tests have to be in the same
  // byte order, capitals before small letters.
  std::vector<std::string> workEntries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(work_)) {
      names.push_back(e.path().filename().u8string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Holds only after input_ has been written, since the container is part of the expected list. A
  // test that puts further things into the root compares root_.entries() with a list of its own,
  // as the one about replaced output names does.
  void expectNothingOutside() const {
    EXPECT_EQ(root_.entries(), (std::vector<std::string>{"input.d88", "work"}));
  }
  // symlink_status looks at the name itself and does not follow a link. A symbolic link that
  // points to a regular file therefore gives false, which is what lets a test tell a replaced link
  // from one that was written through.
  bool isRegularFile(const std::string& name) const {
    return std::filesystem::symlink_status(work_ / name).type() ==
           std::filesystem::file_type::regular;
  }

  // The order of these three members matters: members are initialized in the order of declaration,
  // and both work_ and input_ are computed from root_. Moving root_ below them would make them
  // read an object that does not exist yet.
  d88test::TempDir root_;
  const std::filesystem::path work_ = root_.path() / "work";
  const std::string input_ = root_.file("input.d88");
};

TEST_F(EndToEndTest, ListsAndExtractsEveryImage) {
  FatVolume first;
  first.setEntry(0, d88test::directoryEntry("FIRST", "VOL", 0x08, 0, 0));
  first.addFile("HELLO", "TXT", text("hello, world\r\n"),
                d88test::fatDate(1987, 3, 14), d88test::fatTime(15, 9, 26));
  // 2500 bytes need three clusters of 1024 bytes: two full ones and 452 bytes of the third. The
  // file so exercises both the walk along the chain and the cut at the entry's size, where the
  // rest of the last cluster must not be written.
  Bytes big(2500);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  first.addFile("BIG", "BIN", big);
  first.addFile("SAME", "TXT", text("from the first image"));

  FatVolume second;
  second.addFile("SAME", "TXT", text("second"));
  second.addFile("EMPTY", "", Bytes());

  FatVolume third;
  third.setEntry(0, d88test::directoryEntry("SUB", "", 0x10, 0, 0));

  // The listing runs through the images in container order and shows SAME.TXT twice, with 20 and
  // with 6 bytes, while the directory can hold the name only once. The later image wins, so the
  // file ends up as "second". The volume label and the subdirectory entry appear in the listing
  // with V and D but leave nothing on disk, because this run has no -r.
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
  // One good cluster serves four entries. The three names that would leave the working directory
  // point at the same readable data as OK, so only the name can be the reason why they are
  // refused, and OK shows that the run goes on after them.
  volume.storeFile({12}, text("escape"));
  volume.setEntry(0, d88test::directoryEntry("..", "", 0x20, 12, 6));
  volume.setEntry(1, d88test::directoryEntry("../OUT", "", 0x20, 12, 6));
  volume.setEntry(2, d88test::directoryEntry("/TMP/X", "", 0x20, 12, 6));
  volume.setEntry(3, d88test::directoryEntry("LOOP", "", 0x20, 20, 5000));
  // The chain goes 20, 21 and back to 20 while the entry claims 5000 bytes, which would take five
  // clusters. The walk has to stop when it returns to 20, so two clusters are delivered: 2 * 1024
  // = 2048 bytes. What was read is kept under the name and the message tells that it is
  // incomplete.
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
  // The messages come in directory order, the same order as the listing lines on standard output.
  // Damage of this kind does not change the exit status of an extraction, so status 0 and a filled
  // standard error go together here.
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

// Kept as an array of bytes at namespace scope because several tests compare against it. The space
// before the final newline belongs to the message; an editor or formatter that trims it breaks
// each of those comparisons.
const char kWriteFailureBytes[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDF"
    "\x82\xDC\x82\xB9\x82\xF1\x2E\x20\x0A";

TEST_F(EndToEndTest, WriteFailureEndsTheRun) {
  D88TEST_SKIP_UNLESS_POSIX();
#if D88TEST_POSIX
  FatVolume volume;
  volume.addFile("FIRST", "", text("1"));
  volume.addFile("FULL", "", Bytes(3000, 0x46));
  volume.addFile("LATER", "", text("3"));
  d88test::RunOptions options;
  // The limit lies between the two sizes that matter: FIRST with 1 byte fits, FULL with 3000 bytes
  // fails part of the way through its data. A failure after some bytes are already written is the
  // case where a truncated file could be left behind.
  options.fileSizeLimit = 2048;
  // What is at a name stays until the new file is whole: the file that
  // fails leaves nothing of its own, and the old one is not lost.
  d88test::writeFile((work_ / "FULL").string(), text("old"));
  // The container holds the same image twice so that the end of the run is visible at both levels.
  // The listing stops with the line of FULL: neither LATER from the first image nor anything from
  // the second image follows, and LATER is not created.
  const d88test::ToolRun run = unpack(d88test::buildContainer(
      {volume.image(), volume.image()}), options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kWriteFailureBytes);
  EXPECT_EQ(run.out,
            "FIRST               1 1980/00/00 00:00:00 A    \n"
            "FULL             3000 1980/00/00 00:00:00 A    \n");
  EXPECT_EQ(workEntries(), (std::vector<std::string>{"FIRST", "FULL"}));
  EXPECT_EQ(file("FULL"), text("old"));
#endif
}

TEST_F(EndToEndTest, FileThatCannotBeCreatedEndsTheRun) {
  FatVolume volume;
  volume.addFile("TAKEN", "", text("x"));
  volume.addFile("LATER", "", text("y"));
  // A directory cannot be replaced by a file, and this holds on every platform, so the test needs
  // no skip. The directory must still be the only entry afterwards: no temporary file stays beside
  // it, and LATER is not reached.
  std::filesystem::create_directory(work_ / "TAKEN");
  const d88test::ToolRun run = unpack(d88test::buildImage(volume.image()));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kWriteFailureBytes);
  // The file is written whole before it goes to its name, where the
  // directory stops it: its line has ended by then.
  EXPECT_EQ(run.out, "TAKEN               1 1980/00/00 00:00:00 A    \n");
  EXPECT_EQ(workEntries(), std::vector<std::string>{"TAKEN"});
}

TEST_F(EndToEndTest, ListingThatCannotBeWrittenFailsTheRun) {
  D88TEST_SKIP_UNLESS_POSIX();
#if D88TEST_POSIX
  FatVolume volume;
  volume.addFile("KEPT", "", text("still extracted"));
  d88test::RunOptions options;
  // Writes to /dev/full fail with "no space left" on the device, although opening it succeeds. The
  // failure of the listing must not stop the extraction: KEPT is written whole, and the lost
  // listing shows in the message and in status 1.
  options.stdoutPath = "/dev/full";
  const d88test::ToolRun run = unpack(d88test::buildImage(volume.image()), options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kWriteFailureBytes);
  EXPECT_EQ(file("KEPT"), text("still extracted"));
#endif
}

TEST_F(EndToEndTest, FilesGetTheEntrysDateAsLocalTime) {
  FatVolume volume;
  volume.addFile("DATED", "", text("1"), d88test::fatDate(1988, 6, 15),
                 d88test::fatTime(9, 12, 30));
  // The 30th of February passes through the packed date fields without trouble but names no real
  // day. Such an entry gets no time of its own, so the file keeps the moment of its creation,
  // which the test can only bound from below.
  volume.addFile("NODATE", "", text("2"), d88test::fatDate(1988, 2, 30), 0);
  volume.addFile("EMPTY", "", Bytes(), d88test::fatDate(2000, 2, 29),
                 d88test::fatTime(23, 59, 58));
  // Has to be taken before the tool runs, because it serves as the lower bound for the file
  // without a valid date.
  const std::time_t before = std::time(nullptr);
  d88test::RunOptions options;
  // In the POSIX notation the sign counts westward, so JST-9 is nine hours ahead of UTC. The zone
  // is given to the child process alone; the test's own calculations do not depend on it.
  options.environment = {"TZ=JST-9"};
  const d88test::ToolRun run = unpack(d88test::buildImage(volume.image()), options);
  EXPECT_EQ(run.status, 0);
  // A file without a readable time records a failure and then yields 0, so the comparisons below
  // go on and name the remaining problems instead of reading an empty optional.
  const auto mtime = [&](const char* name) {
    const std::optional<int64_t> time = d88test::modificationTime((work_ / name).u8string());
    EXPECT_TRUE(time.has_value()) << name;
    return time.value_or(0);
  };
  // 582369150 is 1988-06-15 09:12:30 read as UTC. The entry means that wall clock in a zone nine
  // hours ahead, so the true moment is 9 * 3600 seconds earlier, 00:12:30 UTC. The next line does
  // the same for 2000-02-29, a leap day, on a file without data: it gets its time although nothing
  // is written into it.
  EXPECT_EQ(mtime("DATED"), 582369150 - 9 * 3600);
  EXPECT_EQ(mtime("EMPTY"), 951868798 - 9 * 3600);
  // One second of slack, since a file system may stamp files from a coarser clock than the one
  // std::time reads, and the stamp can then lie slightly before the value taken first.
  EXPECT_GE(mtime("NODATE"), before - 1);
  // The listing is the same whatever the time zone.
  EXPECT_NE(run.out.find("DATED               1 1988/06/15 09:12:30 A    \n"),
            std::string::npos);
}

// Starts with the colon and space that follow the name in a message, so a test puts the stored
// name in front of it to get the whole line.
const char kUnsafeNameBytes[] =
    ": \x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xAA\x95\x73\x90\xB3\x82"
    "\xC8\x82\xBD\x82\xDF\x8F\x91\x82\xAB\x8F\x6F\x82\xB5\x82\xDC\x82\xB9\x82"
    "\xF1\x0A";

// Puts something different at each output name, extracts a file over each, and then checks two
// things: every name is a plain file with the new content, and nothing a link led to has changed.
// Opening the existing name for writing would fail this in several ways: through a link it would
// alter outside.txt, and on the FIFO it could wait for a reader that never comes.
TEST_F(EndToEndTest, WhatIsAtAnOutputNameIsReplacedNeverWrittenThrough) {
  D88TEST_SKIP_UNLESS_POSIX();
#if D88TEST_POSIX
  const std::string outsideFile = root_.file("outside.txt");
  const std::filesystem::path outsideDir = root_.path() / "outdir";
  d88test::writeFile(outsideFile, text("keep"));
  std::filesystem::create_directory(outsideDir);
  const auto at = [&](const char* name) { return (work_ / name).string(); };
  // Each maker gets the full path of the name and returns 0 on success, the convention of link,
  // symlink, mkfifo and bind. The relative link targets are resolved from the link's own
  // directory, so "../outside.txt" leads from work_ back into the root.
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
         // Binding is what creates the socket's entry in the file system. Closing the descriptor
         // does not remove that entry, so the name stays occupied by a dead socket for the run
         // that follows.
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
  // The name doubles as the entry's name on the disk, which has room for eight characters before
  // the extension; HARDLINK and DANGLING use all eight. The content names its case, so a file that
  // landed under another name would be noticed.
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
  // These three checks look at the far end of the links. outside.txt was reachable through both
  // the hard link and TOFILE, outdir through TODIR, and a write through DANGLING would have
  // created "nowhere", which the list of the root's entries would show.
  EXPECT_EQ(d88test::readFile(outsideFile), text("keep"));
  EXPECT_TRUE(std::filesystem::is_empty(outsideDir));
  EXPECT_EQ(root_.entries(),
            (std::vector<std::string>{"input.d88", "outdir", "outside.txt", "work"}));
#endif
}

TEST_F(EndToEndTest, TheContainerIsNeverWrittenOver) {
  FatVolume first;
  first.addFile("SELF", "D88", text("would destroy the container"));
  first.addFile("AFTER", "TXT", text("after"));
  FatVolume second;
  second.addFile("TWO", "TXT", text("read from the container as it was"));
  const Bytes container =
      d88test::buildContainer({first.image(), second.image()});
  const std::string self = (work_ / "SELF.D88").u8string();
  // The same container is named in four ways while the image holds a file called SELF.D88.
  // Comparing the argument with the output name as text would catch only the first case, and even
  // resolving the path would miss the hard link, where two unrelated paths lead to one file. The
  // refusal has to rest on the identity of the file.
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
    // Each case starts from an empty working directory. Removing the hard link of a former case
    // takes away one name only, and the container is written anew in the place that the case asks
    // for.
    std::filesystem::remove_all(work_);
    std::filesystem::create_directory(work_);
    d88test::writeFile(c.hardLink ? input_ : self, container);
    if (c.hardLink) {
      std::filesystem::create_hard_link(input_, self);
    }
    const d88test::ToolRun run =
        runTool({"d88unpack", c.argument}, work_.string());
    // Refusing one name is not a failure of the run: the status stays 0 and the message is the one
    // for names that cannot be used. AFTER.TXT shows that the image goes on, and TWO.TXT, which
    // comes from the second image, shows that the container could still be read after the refusal.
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

// --raw names its images 01.img, 02.img, ...: a container of that name in
// the output directory is left as it is, the other images are written.
TEST_F(EndToEndTest, RawImagesNeverWriteOverTheContainer) {
  FatVolume first;
  first.addFile("ONE", "TXT", text("one"));
  FatVolume second;
  second.addFile("TWO", "TXT", text("two"));
  const Bytes container = d88test::buildContainer({first.image(), second.image()});
  d88test::writeFile((work_ / "01.img").string(), container);
  // The argument is relative and equals the name of the first raw image. That image is refused
  // with a message and gets no line in the listing, and the second keeps its number 02. Its size
  // is that of the fixed geometry: 40 cylinders * 2 heads * 5 sectors * 1024 bytes = 409600.
  const d88test::ToolRun run = runTool({"d88unpack", "--raw", "01.img"}, work_.string());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, std::string("01.img") + kUnsafeNameBytes);
  EXPECT_EQ(run.out, "02.img 409600\n");
  EXPECT_EQ(d88test::readFile((work_ / "01.img").string()), container);
  EXPECT_EQ(workEntries(), (std::vector<std::string>{"01.img", "02.img"}));
}

TEST_F(EndToEndTest, ClosedStandardDescriptorsNeverReceiveAFile) {
  D88TEST_SKIP_UNLESS_POSIX();
#if D88TEST_POSIX
  FatVolume volume;
  volume.addFile("A", "TXT", text("first file"));
  volume.addFile("B", "TXT", text("second file"));
  // Cluster 500 would lie on track (500 - 2) / 5 = 99, past the 80 tracks of the disk, so the file
  // is created empty and a message is due. This makes the run write to standard error as well as
  // to standard output, and a file that had been given descriptor 1 or 2 would have that text
  // mixed into its content.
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
#endif
}

TEST_F(EndToEndTest, AReaderOfTheListingThatGoesAway) {
  D88TEST_SKIP_UNLESS_POSIX();
#if D88TEST_POSIX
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
  // When the reader has gone, a write to the pipe raises SIGPIPE, whose default action ends the
  // process at once. Status 1, a message and complete output show that the run treats it as an
  // ordinary write error instead and carries the extraction through.
  options.stdoutReaderLeavesAfterOneLine = true;
  const d88test::ToolRun run = unpack(d88test::buildContainer(images), options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kWriteFailureBytes);
  EXPECT_EQ(run.out, "F0                  7 1980/00/00 00:00:00 A    \n");
  // The same 96 names occur in all four images, so the directory ends with 96 files and each holds
  // the text of the last image. The content "image 3" proves that extraction went on to the end,
  // long after the listing had lost its reader.
  EXPECT_EQ(workEntries().size(), 96u);
  for (int f = 0; f < 96; ++f) {
    EXPECT_EQ(file("F" + std::to_string(f)), text("image 3")) << f;
  }
#endif
}

TEST_F(EndToEndTest, AContainerThatCannotBeReadByPositionDoesNotOpen) {
  D88TEST_SKIP_UNLESS_POSIX();
#if D88TEST_POSIX
  const std::string openFailure =
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
      "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x0A";
  FatVolume volume;
  volume.addFile("A", "", text("a"));
  d88test::Image image = volume.image();
  // Keeps tracks 0 and 1 and drops all later ones, so the bytes sent through the pipe stay few.
  // The contents are a proper image, which means that only the kind of source can be the reason
  // for the refusal.
  image.tracks.erase(image.tracks.upper_bound(1), image.tracks.end());
  const std::string fifo = root_.file("fifo.d88");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  d88test::RunOptions piped;
  piped.stdinBytes = d88test::buildImage(image);
  // The FIFO has no writer, so a plain blocking open for reading would wait forever; the tool must
  // come back with its message. The pipe does deliver a valid image, but it cannot be read at a
  // chosen offset, and the tool reads its container by position, so it is refused while opening.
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
#endif
}

// The command line as a user gives it: every option alone and the useful
// combinations, with the listing, messages, status and every file under the
// working directory compared.
class CommandLineTest : public EndToEndTest {
 protected:
  // Every file under the working directory by its relative path, every
  // directory as its path with a "/" and no bytes, and every symbolic link
  // as "-> " and its target.
  std::map<std::string, std::string> tree() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(work_)) {
      const std::string path = std::filesystem::relative(e.path(), work_).generic_u8string();
      // The link test has to come first, because is_directory follows links and would report a
      // link to a directory as a directory. The iterator does not descend into linked directories,
      // so a link adds one entry and nothing from behind it. The generic form of the path gives
      // "/" as the separator on every platform, which the expected maps rely on.
      if (e.is_symlink()) {
        files[path] = "-> " + std::filesystem::read_symlink(e.path()).generic_u8string();
      } else if (e.is_directory()) {
        files[path + "/"] = "";
      } else {
        const Bytes bytes = *d88test::readFile(e.path().u8string());
        files[path] = std::string(bytes.begin(), bytes.end());
      }
    }
    return files;
  }
};

// "NAME: " and then a message.
std::string report(const std::string& name, const char* message) { return name + ": " + message; }

// Builds the string from a range and not from a pointer, so zero bytes inside the data are kept
// and the length is right.
std::string asText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Two images that share a name, as the sample does.
Bytes twoImages() {
  FatVolume one;
  one.setEntry(0, d88test::directoryEntry("DISK", "ONE", 0x08, 0, 0));
  // COMMON.TXT has 5 bytes in the first image and 6 in the second, so both the listing lines and
  // the contents tell which image a result came from. The label in entry 0 is listed but never
  // becomes a file. The media type changed on the second image is what makes -v show it as 2DD.
  one.addFile("ALPHA", "TXT", text("alpha"));
  one.addFile("COMMON", "TXT", text("first"));
  FatVolume two;
  two.addFile("COMMON", "TXT", text("second"));
  two.addFile("BETA", "BIN", text("bb"));
  d88test::Image second = two.image("TWO");
  second.mediaType = 0x10;
  return d88test::buildContainer({one.image("ONE"), second});
}

// These lines follow the listing's fixed columns: the name padded to twelve, a space, the size
// right-aligned in eight, then date, time and letters. The trailing spaces are part of the format.
// Tests combine the lines in directory order, image after image.
const char kLabel[] = "DISK.ONE            0 1980/00/00 00:00:00 V    \n";
const char kAlpha[] = "ALPHA.TXT           5 1980/00/00 00:00:00 A    \n";
const char kFirst[] = "COMMON.TXT          5 1980/00/00 00:00:00 A    \n";
const char kSecond[] = "COMMON.TXT          6 1980/00/00 00:00:00 A    \n";
const char kBeta[] = "BETA.BIN            2 1980/00/00 00:00:00 A    \n";

// The system's words for a path through a file, as the program reports it.
#if D88TEST_POSIX
constexpr char kNotADirectory[] = "Not a directory";
#else
constexpr char kNotADirectory[] = "No such file or directory";
#endif

TEST_F(CommandLineTest, OptionsAloneAndTogether) {
  const std::string all = std::string(kLabel) + kAlpha + kFirst + kSecond + kBeta;
  const std::map<std::string, std::string> none;
  // The result of a plain extraction of both images: COMMON.TXT holds the text of the second
  // image, which replaced the first, and the volume label is absent.
  const std::map<std::string, std::string> plain = {
      {"ALPHA.TXT", "alpha"}, {"COMMON.TXT", "second"}, {"BETA.BIN", "bb"}};
  const std::string usage =
      "Usage: d88unpack [-l|-t|-p|--raw|--info] [-v] [-q] [-u] [-j] [-b|-f FS] [-r] [-a] [-d DIR] "
      "[-s] [-n] [-i LIST] [-x PATTERN] [--geometry CxHxSxN] [--lang ja|en] [--] CONTAINER "
      "[NAME...]\n"
      "       d88unpack -m [OPTIONS] CONTAINER...\n" +
      formatted(kSeeHelp, "d88unpack");
  const std::string image1 = formatted(kImageLineFormat, 1, "ONE", "2D");
  const std::string image2 = formatted(kImageLineFormat, 2, "TWO", "2DD");
  // One row is one complete run: what is set up, what is typed, and everything that can be
  // observed afterwards. Status 0 is a full success, 1 is a run refused or broken off, and 2 is a
  // run that finished although something asked for, such as an image number or a NAME, was not
  // there. For a usage error the specific message comes first and the usage text follows.
  const struct {
    std::vector<std::string> arguments;  // "C" stands for the container
    // Prepares the working directory before the run.
    std::function<void(const std::filesystem::path&)> before;
    int status;
    std::string out;
    std::string err;
    std::map<std::string, std::string> files;
    bool symbolicLinks = false;  // POSIX only
  } cases[] = {
      {{"C"}, nullptr, 0, all, "", plain},
      {{"-l", "C"}, nullptr, 0, all, "", none},
      {{"C", "-l", "-v"}, nullptr, 0, image1 + kLabel + kAlpha + kFirst + image2 + kSecond + kBeta,
       "", none},
      {{"-t", "C"}, nullptr, 0, all + kTestSound, "", none},
      {{"-p", "C"}, nullptr, 0, "alphafirstsecondbb", "", none},
      {{"-p", "C", "common.*"}, nullptr, 0, "firstsecond", "", none},
      // -a changes no file of a FAT disk.
      {{"-a", "C"}, nullptr, 0, all, "", plain},
      {{"-pa", "C"}, nullptr, 0, "alphafirstsecondbb", "", none},
      {{"-d", "out/deep", "C"}, nullptr, 0, all, "",
       {{"out/", ""}, {"out/deep/", ""}, {"out/deep/ALPHA.TXT", "alpha"},
        {"out/deep/COMMON.TXT", "second"}, {"out/deep/BETA.BIN", "bb"}}},
      {{"-s", "C"}, nullptr, 0, all, "",
       {{"01/", ""}, {"01/ALPHA.TXT", "alpha"}, {"01/COMMON.TXT", "first"}, {"02/", ""},
        {"02/COMMON.TXT", "second"}, {"02/BETA.BIN", "bb"}}},
      // A link where an image's directory goes is replaced, never followed.
      {{"-s", "-dout", "-i2", "C"},
       [](const std::filesystem::path& work) {
         // The link in "out" leads to "elsewhere", which is empty. The expected tree lists
         // "out/02/" as a real directory and "elsewhere/" without content; following the link
         // would put both files into "elsewhere", and leaving it would show up in the tree as an
         // arrow.
         std::filesystem::create_directories(work / "elsewhere");
         std::filesystem::create_directories(work / "out");
         std::filesystem::create_directory_symlink("../elsewhere", work / "out/02");
       },
       0, std::string(kSecond) + kBeta, "",
       {{"elsewhere/", ""}, {"out/", ""}, {"out/02/", ""}, {"out/02/COMMON.TXT", "second"},
        {"out/02/BETA.BIN", "bb"}},
       true},
      {{"-i", "2", "C"}, nullptr, 0, std::string(kSecond) + kBeta, "",
       {{"COMMON.TXT", "second"}, {"BETA.BIN", "bb"}}},
      {{"-l", "-i", "2,4-6", "C"}, nullptr, 2, std::string(kSecond) + kBeta,
       formatted(kNoSuchImage, "4-6"), none},
      {{"-l", "-i", "1-3", "C"}, nullptr, 2, all, formatted(kNoSuchImage, "3"), none},
      {{"C", "*.txt", "nothing*"}, nullptr, 2, std::string(kAlpha) + kFirst + kSecond,
       formatted(kNoMatch, "nothing*"), {{"ALPHA.TXT", "alpha"}, {"COMMON.TXT", "second"}}},
      {{"-n", "C"},
       [](const std::filesystem::path& work) {
         // Both images contain COMMON.TXT, so the file that was there first is kept twice and
         // reported twice. The listing still shows every line, since -n affects writing only.
         d88test::writeFile((work / "COMMON.TXT").string(), text("mine"));
       },
       0, all, report("COMMON.TXT", kKept) + report("COMMON.TXT", kKept),
       {{"ALPHA.TXT", "alpha"}, {"COMMON.TXT", "mine"}, {"BETA.BIN", "bb"}}},
      {{"-n", "C", "ALPHA.TXT"},
       [](const std::filesystem::path& work) {
         // The link's target does not exist. A look that follows links would call the name free,
         // so -n has to examine the link itself: the name counts as taken and the link stays as it
         // was.
         std::filesystem::create_directory_symlink("nowhere", work / "ALPHA.TXT");
       },
       0, kAlpha, report("ALPHA.TXT", kKept), {{"ALPHA.TXT", "-> nowhere"}}, true},
      // A container whose name starts with '-' follows "--".
      {{"--", "-c.d88", "BETA.BIN"},
       [](const std::filesystem::path& work) {
         d88test::writeFile((work / "-c.d88").string(), twoImages());
       },
       0, kBeta, "", {{"-c.d88", asText(twoImages())}, {"BETA.BIN", "bb"}}},
      {{"-V"}, nullptr, 0, "d88unpack 1.0.0\n", "", none},
      {{"-l", "-p", "C"}, nullptr, 1, "", formatted(kConflict, "-l", "-p") + usage, none},
      {{"-t", "-p", "C"}, nullptr, 1, "", formatted(kConflict, "-t", "-p") + usage, none},
      {{"-l", "-d", "out", "C"}, nullptr, 1, "", formatted(kConflict, "-l", "-d") + usage, none},
      {{"-t", "-s", "C"}, nullptr, 1, "", formatted(kConflict, "-t", "-s") + usage, none},
      {{"-p", "-v", "C"}, nullptr, 1, "", formatted(kConflict, "-p", "-v") + usage, none},
      {{"-a", "-t", "C"}, nullptr, 1, "", formatted(kConflict, "-t", "-a") + usage, none},
      {{"-k", "C"}, nullptr, 1, "", formatted(kUnknownOption, "-k") + usage, none},
      {{"C", "-d"}, nullptr, 1, "", formatted(kMissingValue, "-d") + usage, none},
      {{"-i", "0", "C"}, nullptr, 1, "", formatted(kBadImageList, "0") + usage, none},
      {{"-l"}, nullptr, 1, "", kNoContainer + usage, none},
      // The output directory cannot be made: a file is in the way.
      {{"-d", "taken/sub", "C"},
       [](const std::filesystem::path& work) {
         d88test::writeFile((work / "taken").string(), text("file"));
       },
       1, "", formatted(kDirectoryFailureNamed, "taken/sub", kNotADirectory),
       {{"taken", "file"}}},
  };
  for (const auto& c : cases) {
    // The macro is used here as a plain number, so it has to be defined as 0 or 1 on every
    // platform and not merely be present or absent.
    if (c.symbolicLinks && !D88TEST_POSIX) continue;
    std::filesystem::remove_all(work_);
    std::filesystem::create_directory(work_);
    // Order matters: the working directory is emptied first, then the row's preparation runs, and
    // only then the container is written outside it. A row with nullptr holds an empty
    // std::function, which tests as false.
    if (c.before) c.before(work_);
    d88test::writeFile(input_, twoImages());
    std::vector<std::string> argv = {"d88unpack"};
    std::string line;
    for (const std::string& argument : c.arguments) {
      // Only an argument that is exactly "C" is replaced by the container's path. The failure text
      // keeps the "C", so it reads like the row in the table and carries no temporary path.
      argv.push_back(argument == "C" ? input_ : argument);
      line += " " + argument;
    }
    const d88test::ToolRun run = runTool(argv, work_.string());
    EXPECT_EQ(run.status, c.status) << line;
    EXPECT_EQ(run.out, c.out) << line;
    EXPECT_EQ(run.err, c.err) << line;
    EXPECT_EQ(tree(), c.files) << line;
    expectNothingOutside();
  }
}

TEST_F(CommandLineTest, HelpIsShortAsciiOnStandardOutput) {
  for (const char* option : {"-h", "--help"}) {
    // -l and -p together are a conflict and no container is given, yet the help is printed with
    // status 0. Asking for help has to win over every other complaint about the line.
    const d88test::ToolRun run = runTool({"d88unpack", option, "-l", "-p"}, work_.string());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // rfind with position 0 can match only at the very start, so this tests for a prefix without
    // searching the rest of the text.
    EXPECT_EQ(run.out.rfind("Usage: d88unpack [OPTIONS] CONTAINER [NAME...]\n", 0), 0u);
    EXPECT_LT(std::count(run.out.begin(), run.out.end(), '\n'), 30);
    EXPECT_TRUE(std::all_of(run.out.begin(), run.out.end(),
                            [](char ch) { return ch == '\n' || (ch >= 0x20 && ch < 0x7F); }));
  }
}

// The options a text names: every "-x" and "--word" in it, read with
// `pattern`, whose first group is the option.
std::set<std::string> optionsNamed(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    // The match may include one character in front of the option; only the first group is kept.
    // The set removes repeats, so an option named many times in a text counts once.
    found.insert((*it)[1]);
  }
  return found;
}

std::string sourceFile(const std::string& name) {
  // Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an
  // empty string instead of an error, and the caller notices it because the options or the heading
  // it searches for are then not found.
  std::ifstream in(std::string(D88UNPACK_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The manual page and the README's table of options follow the program:
// each holds every option --help names, and the page names none the
// program does not take (a bundle "-lv" or an attached value "-dout"
// counts as its first letter).
TEST_F(CommandLineTest, ManualPageAndReadmeFollowTheHelp) {
  const d88test::ToolRun help = runTool({"d88unpack", "--help"}, work_.string());
  // The character before an option must not be a letter, digit, underscore, backslash or hyphen.
  // That keeps hyphenated words out: in "lower-case" the hyphen follows a letter, so "-case" is
  // not taken for an option.
  const std::regex option("(?:^|[^\\w\\\\-])(--?[a-zA-Z][a-zA-Z-]*)");
  const std::set<std::string> taken = optionsNamed(help.out, option);
  // Guards against an empty success. If the help changed its layout and the pattern found next to
  // nothing, the loops below would have little to compare and would pass without checking
  // anything.
  EXPECT_GT(taken.size(), 20u);
  // roff writes a hyphen "\-".
  std::string page = sourceFile("d88unpack.1");
  page = std::regex_replace(page, std::regex("\\\\-"), "-");
  const std::set<std::string> onPage = optionsNamed(page, option);
  const std::string readme = sourceFile("README.md");
  const size_t start = readme.find("\n## Options");
  ASSERT_NE(start, std::string::npos);
  std::string table;
  // The section runs up to the next heading of the same level. Where none follows, find returns
  // npos, and npos less the start is still at least as long as the remaining text, so the section
  // reaches to the end of the file.
  std::istringstream lines(readme.substr(start, readme.find("\n## ", start + 1) - start));
  for (std::string line; std::getline(lines, line);) {
    // Takes only rows whose first cell starts with a code mark, and of those only the first cell.
    // An option that is merely mentioned in another option's description therefore does not count
    // as documented.
    if (line.rfind("| `", 0) == 0) table += line.substr(0, line.find(" | ")) + "\n";
  }
  const std::set<std::string> inTable = optionsNamed(table, option);
  for (const std::string& name : taken) {
    EXPECT_EQ(onPage.count(name), 1u) << name << " is missing from the manual page";
    EXPECT_EQ(inTable.count(name), 1u) << name << " is missing from the README's option table";
  }
  for (const std::string& name : onPage) {
    // A single-hyphen name longer than two characters is cut to its first letter: "-lv" is looked
    // up as "-l" and "-dout" as "-d". A name such as "--raw" has a hyphen as its second character
    // and is looked up whole.
    const bool bundle = name.size() > 2 && name[1] != '-';
    EXPECT_EQ(taken.count(bundle ? name.substr(0, 2) : name), 1u)
        << "the manual page names " << name << ", which the program does not take";
  }
}

// -t judges the disk: every sector a file, the FAT or the directory needs
// that the image does not deliver, and broken chains.
TEST_F(CommandLineTest, TestReportsDamage) {
  // Works on its own copy of the image, so calls can be nested to remove several records and the
  // volume it came from stays complete. Records are chosen by the number they carry, not by their
  // position in the track, so a former removal does not shift the choice.
  const auto withoutRecord = [](d88test::Image image, int track, int record) {
    std::vector<d88test::SectorRecord>& records = image.tracks[track];
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const d88test::SectorRecord& r) { return r.r == record; }),
                  records.end());
    return image;
  };
  // Cluster c is track (c - 2) / 5, record (c - 2) % 5 + 1.
  FatVolume volume;
  volume.storeFile({27, 28}, Bytes(2000, 0x55));  // track 5, records 1 and 2
  volume.setEntry(0, d88test::directoryEntry("DATA", "BIN", 0x20, 27, 2000));
  volume.storeFile({34}, text("late"));  // track 6, record 3
  volume.setEntry(1, d88test::directoryEntry("LATE", "TXT", 0x20, 34, 4));
  // Shares LATE.TXT's cluster but has a name that cannot be written. Its message appears in the
  // cases built on this volume, yet it never counts as a damaged file: the sound case ends with
  // status 0 although this line is on standard error.
  volume.setEntry(2, d88test::directoryEntry("..", "", 0x20, 34, 4));
  const std::string listing =
      "DATA.BIN         2000 1980/00/00 00:00:00 A    \n"
      "LATE.TXT            4 1980/00/00 00:00:00 A    \n"
      "..                  4 1980/00/00 00:00:00 A    \n";
  const std::string unsafe = report("..", kUnsafeName);
  FatVolume brokenVolume;
  brokenVolume.setEntry(0, d88test::directoryEntry("LOOP", "", 0x20, 20, 3000));
  brokenVolume.setFat(20, 21);
  brokenVolume.setFat(21, 20);
  // A file whose chain starts on track 0, which a run never loads.
  brokenVolume.setEntry(1, d88test::directoryEntry("ZERO", "", 0x20, 3, 10));
  // Cluster 3 lies at (3 - 2) / 5 = track 0, record (3 - 2) % 5 + 1 = 2, which is the place named
  // in the expected message. The end mark in the FAT makes the chain itself complete, so the
  // unread record is the only thing wrong with ZERO.
  brokenVolume.setFat(3, 0xFFF);

  // The rows show how one gap spreads. Without record 2 of track 6 the load stops there, so record
  // 3, where LATE.TXT lies, is reported. Without record 4 of track 1 the directory lacks records 4
  // and 5, but no file is counted as damaged. With the FAT reading as zeros only DATA.BIN breaks,
  // as its 2000 bytes need a second cluster; the four bytes of LATE.TXT fit in its first.
  const struct {
    std::string what;
    Bytes container;
    std::string out;
    std::string err;
    // The last line: the verdict, with the damaged files, the records that
    // cannot be read and the images no file system reads.
    std::string verdict;
  } cases[] = {
      {"sound", d88test::buildImage(volume.image()), listing, unsafe, kTestSound},
      {"a data track missing", d88test::buildImage(withoutRecord(
                                   withoutRecord(volume.image(), 5, 1), 5, 2)),
       listing,
       formatted(kUnreadSector, "DATA.BIN", 1, 5, 1) +
           formatted(kUnreadSector, "DATA.BIN", 1, 5, 2) + unsafe,
       formatted(kTestSummary, 1, 2, 0)},
      {"a track whose load stops early", d88test::buildImage(withoutRecord(volume.image(), 6, 2)),
       listing, formatted(kUnreadSector, "LATE.TXT", 1, 6, 3) + unsafe,
       formatted(kTestSummary, 1, 1, 0)},
      {"a directory sector missing", d88test::buildImage(withoutRecord(volume.image(), 1, 4)),
       listing,
       formatted(kUnreadSector, kDirectoryLabel, 1, 1, 4) +
           formatted(kUnreadSector, kDirectoryLabel, 1, 1, 5) + unsafe,
       formatted(kTestSummary, 0, 2, 0)},
      // The FAT then reads as zeros: DATA.BIN's chain leads to cluster 0.
      {"the FAT missing", d88test::buildImage(withoutRecord(volume.image(), 1, 2)), listing,
       formatted(kUnreadSector, "FAT", 1, 1, 2) + report("DATA.BIN", kBrokenChain) + unsafe,
       formatted(kTestSummary, 1, 1, 0)},
      {"a broken chain and track 0", d88test::buildImage(brokenVolume.image()),
       "LOOP             3000 1980/00/00 00:00:00 A    \n"
       "ZERO               10 1980/00/00 00:00:00 A    \n",
       report("LOOP", kBrokenChain) + formatted(kUnreadSector, "ZERO", 1, 0, 2),
       formatted(kTestSummary, 2, 1, 0)},
  };
  for (const auto& c : cases) {
    d88test::writeFile(input_, c.container);
    const d88test::ToolRun run = runTool({"d88unpack", "-t", input_}, work_.string());
    // Any damage gives status 2 with -t, while the same kind of damage leaves an extraction at 0.
    // The listing and the verdict go to standard output and the details to standard error, and
    // nothing is written to disk in any case.
    EXPECT_EQ(run.status, c.what == "sound" ? 0 : 2) << c.what;
    EXPECT_EQ(run.out, c.out + c.verdict) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    EXPECT_TRUE(workEntries().empty()) << c.what;
  }
}

TEST_F(CommandLineTest, TheSamplesTwoCommonFilesAreBothKeptWithSplit) {
  const d88test::ToolRun run = runTool(
      {"d88unpack", "-s", "-d", "out", std::string(D88UNPACK_SOURCE_DIR) + "/examples/sample.d88"},
      work_.string());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // Without -s the second COMMON.TXT would replace the first. With it each image has its own
  // numbered directory, and the two different sizes prove that neither file is a copy of the
  // other. A path that is absent makes at() throw, which fails the test.
  const std::map<std::string, std::string> files = tree();
  EXPECT_EQ(files.at("out/01/COMMON.TXT").size(), 31u);
  EXPECT_EQ(files.at("out/02/COMMON.TXT").size(), 52u);
}

// Names that matter when they are converted: half-width kana, kanji, a
// second byte of 0x5C, bytes that form no character, a name Windows
// reserves.
Bytes namesThatMatter() {
  FatVolume volume;
  volume.addFile("\xB1\xB2\xB3", "TXT", text("kana"));          // ｱｲｳ.TXT
  volume.addFile("\x8A\xBF\x8E\x9A", "", text("kanji"));        // 漢字
  volume.addFile("\x83\x5C\x83\x74\x83\x67", "", text("soft"));  // ソフト
  volume.addFile("\x85\x40\xFD", "BIN", text("bad"));           // no characters
  volume.addFile("CON", "TXT", text("con"));
  // Slot 5 follows the five files added above. The chain points from cluster 40 to itself while
  // the entry claims 3000 bytes, so the walk delivers one cluster of 1024 bytes and then reports
  // the chain as broken.
  volume.setEntry(5, d88test::directoryEntry("\x83\x8B\x81\x5B\x83\x76", "", 0x20, 40, 3000));
  volume.setFat(40, 40);                                        // ループ, a loop
  return d88test::buildImage(volume.image("\x83\x66\x83\x42\x83\x58\x83\x4E"));  // ディスク
}

TEST_F(CommandLineTest, Utf8NamesListingAndMessages) {
  d88test::writeFile(input_, namesThatMatter());
  const d88test::ToolRun run = runTool({"d88unpack", "-u", "-v", input_}, work_.string());
  EXPECT_EQ(run.status, 0);
  // Padded by the width of the stored bytes; "%85@%FD.BIN" is 11 columns.
  EXPECT_EQ(run.out,
            "\xE3\x82\xA4\xE3\x83\xA1\xE3\x83\xBC\xE3\x82\xB8 1: "
            "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF (2D)\n"
            "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3.TXT             4 1980/00/00 00:00:00 A    \n"
            "\xE6\xBC\xA2\xE5\xAD\x97                5 1980/00/00 00:00:00 A    \n"
            "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88              4 1980/00/00 00:00:00 A    \n"
            "%85@%FD.BIN         3 1980/00/00 00:00:00 A    \n"
            "CON.TXT             3 1980/00/00 00:00:00 A    \n"
            "\xE3\x83\xAB\xE3\x83\xBC\xE3\x83\x97           3000 1980/00/00 00:00:00 A    \n");
  // ループ: クラスタチェーンが壊れています, all in UTF-8; Windows refuses
  // CON.TXT, the name of a device there.
  EXPECT_EQ(run.err,
            (d88test::kWindows
                 ? "CON.TXT: \xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE5\x90"
                   "\x8D\xE3\x81\x8C\xE4\xB8\x8D\xE6\xAD\xA3\xE3\x81\xAA\xE3\x81\x9F\xE3"
                   "\x82\x81\xE6\x9B\xB8\xE3\x81\x8D\xE5\x87\xBA\xE3\x81\x97\xE3\x81\xBE"
                   "\xE3\x81\x9B\xE3\x82\x93\n"
                 : std::string()) +
            "\xE3\x83\xAB\xE3\x83\xBC\xE3\x83\x97: \xE3\x82\xAF\xE3\x83\xA9\xE3\x82\xB9\xE3\x82"
            "\xBF\xE3\x83\x81\xE3\x82\xA7\xE3\x83\xBC\xE3\x83\xB3\xE3\x81\x8C\xE5\xA3\x8A\xE3"
            "\x82\x8C\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x99\n");
  // The keys are UTF-8 on every platform, as tree() converts the names it finds. In the name that
  // forms no characters, 85 and FD become percent escapes, while the 40 between them is the plain
  // "@" and stays.
  const std::map<std::string, std::string> files = tree();
  EXPECT_EQ(files.at("\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3.TXT"), "kana");
  EXPECT_EQ(files.at("\xE6\xBC\xA2\xE5\xAD\x97"), "kanji");
  EXPECT_EQ(files.at("\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88"), "soft");
  EXPECT_EQ(files.at("%85@%FD.BIN"), "bad");
  // Six entries give six files, the looping one included, since its readable part is kept. Where
  // CON.TXT is refused as a device name, five are left.
  EXPECT_EQ(files.count("CON.TXT"), d88test::kWindows ? 0u : 1u);
  EXPECT_EQ(files.size(), d88test::kWindows ? 5u : 6u);
  expectNothingOutside();

  // NAMEs are matched in UTF-8, a character at a time.
  const d88test::ToolRun some = runTool({"d88unpack", "-u", "-l", input_, "??", "?*.bin"},
                                        work_.string());
  EXPECT_EQ(some.status, 0);
  EXPECT_EQ(some.out,
            "\xE6\xBC\xA2\xE5\xAD\x97                5 1980/00/00 00:00:00 A    \n"
            "%85@%FD.BIN         3 1980/00/00 00:00:00 A    \n");
}

TEST_F(CommandLineTest, JsonObjectsForPrograms) {
  d88test::writeFile(input_, namesThatMatter());
  const d88test::ToolRun run =
      runTool({"d88unpack", "-j", "-v", input_, "?*.BIN", "\xE3\x83\xAB*"}, work_.string());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "{\"container\":\"" + d88test::jsonEscaped(input_) + "\",\"image\":1,\"source\":\"d88\",\"imageName\":\"\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF\","
            "\"storedImageName\":\"836683428358834E\",\"media\":\"2D\","
            "\"fileSystem\":{\"name\":\"fixed\",\"geometry\":{\"cylinders\":40,\"heads\":2,"
            "\"sectorsPerTrack\":5,\"sectorSize\":1024},\"bid\":1,"
            "\"reason\":\"fixed geometry 40x2x5x1024, records 1-5 of 1024 bytes\"}}\n"
            "{\"container\":\"" + d88test::jsonEscaped(input_) + "\",\"image\":1,\"name\":\"%85@%FD.BIN\",\"storedName\":\"8540FD2E42494E\","
            "\"size\":3,\"time\":null,\"attributes\":32,\"letters\":\"A\",\"cluster\":15,"
            "\"result\":\"extracted\",\"bytes\":3}\n"
            "{\"container\":\"" + d88test::jsonEscaped(input_) + "\",\"image\":1,\"name\":\"\xE3\x83\xAB\xE3\x83\xBC\xE3\x83\x97\","
            "\"storedName\":\"838B815B8376\",\"size\":3000,\"time\":null,\"attributes\":32,"
            "\"letters\":\"A\",\"cluster\":40,\"result\":\"broken\",\"bytes\":1024}\n");
  // NAMEs match the names as the objects show them, in UTF-8; without -u
  // the messages stay Shift_JIS and files keep their stored names.
  EXPECT_EQ(run.err, report("\x83\x8B\x81\x5B\x83\x76", kBrokenChain));
  EXPECT_EQ(tree().count(d88test::extractedName("\x85\x40\xFD.BIN", "%85@%FD.BIN")), 1u);

  // -t: a missing sector and a time.
  FatVolume dated;
  // Cluster 27 is track 5, record 1, and erasing track 5 removes just the place where the data
  // lies. The attribute byte 0x21 is 33 in decimal and shows as the letters AR. The object is
  // followed by a closing one with the totals, which has no image number or name.
  dated.storeFile({27}, text("gone"));
  dated.setEntry(0, d88test::directoryEntry("GONE", "", 0x21, 27, 4, d88test::fatDate(1991, 11, 3),
                                            d88test::fatTime(18, 45, 10)));
  d88test::Image image = dated.image();
  image.tracks.erase(5);
  d88test::writeFile(input_, d88test::buildImage(image));
  const d88test::ToolRun test = runTool({"d88unpack", "-t", "-j", input_}, work_.string());
  EXPECT_EQ(test.status, 2);
  EXPECT_EQ(test.out,
            "{\"container\":\"" + d88test::jsonEscaped(input_) + "\",\"image\":1,\"name\":\"GONE\",\"storedName\":\"474F4E45\",\"size\":4,"
            "\"time\":\"1991-11-03T18:45:10\",\"attributes\":33,\"letters\":\"AR\","
            "\"cluster\":27,\"result\":\"damaged\",\"bytes\":4,"
            "\"missingSectors\":[{\"track\":5,\"record\":1}],\"missingRecords\":1,"
            "\"badRecords\":0}\n"
            "{\"container\":\"" + d88test::jsonEscaped(input_) + "\",\"damagedFiles\":1,\"unreadRecords\":1,"
            "\"unreadImages\":0}\n");
}

// Bytes of a directory's entries, one after the other.
Bytes entries(const std::vector<Bytes>& list) {
  // The result is a directory's raw content, ready to be placed at the start of a cluster. The
  // order of the list is the order in which a run will list the entries.
  Bytes bytes;
  for (const Bytes& entry : list) bytes.insert(bytes.end(), entry.begin(), entry.end());
  return bytes;
}

// Subdirectories (-r) on the fixed geometry: listed depth first as paths,
// created on the way; chains that loop, come back, leave the disk or go too
// deep end their directory with the broken-chain message.
TEST_F(CommandLineTest, SubdirectoriesWithTheirDamage) {
  using d88test::directoryEntry;
  // The clusters are laid out by hand so that no two structures overlap: 20 to 24 for SUB and the
  // plain file, 30 for the loop, 40 for the directory that contains itself, and 50 to 66 for the
  // deep chain. Cluster 500 lies past the end of the disk.
  FatVolume volume;
  volume.setEntry(0, directoryEntry("SUB", "", 0x10, 20, 0));
  volume.setEntry(1, directoryEntry("LOOP", "", 0x10, 30, 0));
  volume.setEntry(2, directoryEntry("BACK", "", 0x10, 40, 0));
  volume.setEntry(3, directoryEntry("BAD", "", 0x10, 500, 0));
  volume.setEntry(4, directoryEntry("DEEP1", "", 0x10, 50, 0));
  volume.setEntry(5, directoryEntry("FILE", "TXT", 0x20, 21, 3));
  volume.storeFile({21}, text("abc"));
  // The first two entries are the usual links of a FAT subdirectory to itself and to its parent.
  // They must be neither listed nor followed; the expected listing goes straight from SUB to
  // SUB/A.TXT.
  volume.writeDisk(20, entries({directoryEntry(".", "", 0x10, 20, 0),
                                directoryEntry("..", "", 0x10, 0, 0),
                                directoryEntry("A", "TXT", 0x20, 22, 5),
                                directoryEntry("LOWER", "", 0x10, 23, 0)}));
  volume.setFat(20, 0xFFF);
  volume.storeFile({22}, text("hello"));
  volume.writeDisk(23, entries({directoryEntry("B", "TXT", 0x20, 24, 2)}));
  volume.setFat(23, 0xFFF);
  volume.storeFile({24}, text("bb"));
  volume.setFat(30, 30);  // a chain that comes back to itself
  // BACK lies at cluster 40 and its entry SELF points to cluster 40 again. The FAT is in order
  // here, so only a memory of the directories already being visited can stop the descent. SELF is
  // still listed once, then reported.
  volume.writeDisk(40, entries({directoryEntry("SELF", "", 0x10, 40, 0)}));
  volume.setFat(40, 0xFFF);
  // DEEP1/DEEP2/... seventeen levels: the last lies too deep.
  for (int level = 1; level <= 17; ++level) {
    // Level n occupies cluster 49 + n and holds one entry that leads to cluster 50 + n. DEEP1 from
    // the root starts at 50, its content names DEEP2 at 51, and so on. The cluster of level 17
    // names a DEEP18 that must not appear in any listing.
    volume.writeDisk(49 + level, entries({directoryEntry("DEEP" + std::to_string(level + 1), "",
                                                         0x10, static_cast<uint16_t>(50 + level),
                                                         0)}));
    volume.setFat(49 + level, 0xFFF);
  }
  // Rebuilds a listing line from its parts. A short path is padded to twelve columns, a longer one
  // is left whole and pushes the size to the right, as the tool does with deep paths. The letters
  // come with one blank and get three more, so the field stays five wide.
  const auto line = [](const std::string& path, const char* size, const char* letters) {
    std::string padded = path;
    if (padded.size() < 12) padded.resize(12, ' ');
    return padded + " " + std::string(8 - std::strlen(size), ' ') + size +
           " 1980/00/00 00:00:00 " + letters + "   \n";
  };
  std::string deep;
  std::string deepPath;
  // Grows the path by one name per round and adds a line for each stage. After the loop deepPath
  // is the full path of level 17, which the expected damage uses as the one that lies too deep.
  for (int level = 1; level <= 17; ++level) {
    deepPath += (level > 1 ? "/" : "") + std::string("DEEP") + std::to_string(level);
    deep += line(deepPath, "0", "D ");
  }
  const std::string listing = line("SUB", "0", "D ") + line("SUB/A.TXT", "5", "A ") +
                              line("SUB/LOWER", "0", "D ") + line("SUB/LOWER/B.TXT", "2", "A ") +
                              line("LOOP", "0", "D ") + line("BACK", "0", "D ") +
                              line("BACK/SELF", "0", "D ") + line("BAD", "0", "D ") + deep +
                              line("FILE.TXT", "3", "A ");
  // The messages follow the order of the walk, not the kind of damage. All four causes share one
  // message: a chain that loops, a directory inside itself, a start outside the disk, and too many
  // levels.
  const std::string damage = report("LOOP", kBrokenChain) + report("BACK/SELF", kBrokenChain) +
                             report("BAD", kBrokenChain) + report(deepPath, kBrokenChain);
  d88test::writeFile(input_, d88test::buildImage(volume.image()));

  // The same disk goes through three modes with the same damage on standard error. Only -t turns
  // it into status 2; listing and extracting end with 0.
  const d88test::ToolRun list = runTool({"d88unpack", "-r", "-l", input_}, work_.string());
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, listing);
  EXPECT_EQ(list.err, damage);
  EXPECT_TRUE(workEntries().empty());

  const d88test::ToolRun test = runTool({"d88unpack", "-r", "-t", input_}, work_.string());
  EXPECT_EQ(test.status, 2);
  EXPECT_EQ(test.err, damage);

  const d88test::ToolRun run = runTool({"d88unpack", "-r", input_}, work_.string());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, listing);
  EXPECT_EQ(run.err, damage);
  const std::map<std::string, std::string> files = tree();
  EXPECT_EQ(files.at("SUB/A.TXT"), "hello");
  EXPECT_EQ(files.at("SUB/LOWER/B.TXT"), "bb");
  // A directory whose content cannot be read is still created, empty, because its own entry was
  // sound enough to be listed.
  EXPECT_EQ(files.count("BACK/SELF/"), 1u);
  EXPECT_EQ(files.count("BAD/"), 1u);
  EXPECT_EQ(files.at("FILE.TXT"), "abc");

  // A NAME matches the whole path; a directory it matches brings what is
  // below; the directories on the way are made.
  std::filesystem::remove_all(work_);
  std::filesystem::create_directory(work_);
  const d88test::ToolRun some =
      runTool({"d88unpack", "-r", input_, "sub/lower/*", "*.TXT"}, work_.string());
  EXPECT_EQ(some.status, 0);
  EXPECT_EQ(some.out, line("SUB/LOWER/B.TXT", "2", "A ") + line("FILE.TXT", "3", "A "));
  EXPECT_EQ(tree(), (std::map<std::string, std::string>{
                        {"SUB/", ""}, {"SUB/LOWER/", ""}, {"SUB/LOWER/B.TXT", "bb"},
                        {"FILE.TXT", "abc"}}));
  const d88test::ToolRun below = runTool({"d88unpack", "-r", "-l", input_, "SUB"}, work_.string());
  EXPECT_EQ(below.out, line("SUB", "0", "D ") + line("SUB/A.TXT", "5", "A ") +
                           line("SUB/LOWER", "0", "D ") + line("SUB/LOWER/B.TXT", "2", "A "));
}

// --raw: every sector of the fixed geometry in logical order, track 0
// included; what an image lacks is zeros and reported.
TEST_F(CommandLineTest, RawImages) {
  FatVolume volume;
  volume.addFile("KEPT", "TXT", text("kept"));  // cluster 12: track 2, record 1
  d88test::Image image = volume.image("RAW");
  std::vector<d88test::SectorRecord>& track5 = image.tracks[5];
  // The records of a track are in order, so the third element is record 3. The second image in the
  // container is complete, which shows that the report concerns the first one alone.
  track5.erase(track5.begin() + 2);  // record 3
  d88test::writeFile(input_, d88test::buildContainer({image, volume.image()}));
  const d88test::ToolRun run =
      runTool({"d88unpack", "--raw", "-d", "images", input_}, work_.string());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "01.img 409600\n02.img 409600\n");
  EXPECT_EQ(run.err, formatted(kUnreadSector, "01.img", 1, 5, 3));
  const std::optional<Bytes> first = file("images/01.img");
  ASSERT_TRUE(first.has_value());
  ASSERT_EQ(first->size(), 409600u);
  // Raw output has no gaps, so a place on the disk translates directly into an offset. Track 2,
  // record 1 is sector 2 * 5 + 0 = 10, which gives 10 * 1024. The missing record 3 of track 5 is
  // sector 5 * 5 + 2 = 27, and its 1024 bytes must be zeros so that everything after it keeps its
  // offset.
  EXPECT_EQ(asText(Bytes(first->begin() + 10 * 1024, first->begin() + 10 * 1024 + 4)), "kept");
  const auto missing = first->begin() + (5 * 5 + 2) * 1024;
  EXPECT_TRUE(std::all_of(missing, missing + 1024, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(file("images/02.img")->size(), 409600u);

  // -n keeps what is there; -i picks.
  const d88test::ToolRun again =
      runTool({"d88unpack", "--raw", "-n", "-i", "2", "-d", "images", input_}, work_.string());
  // Picking image 2 does not renumber it: the name is 02.img as before. A kept file gets no
  // listing line and is not a failure, so standard output is empty and the status is 0.
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, report("02.img", kKept));
}

// --raw writes at most an image's own bytes: a geometry that reaches past
// the tracks an image holds, and tracks that all share one track's records,
// stop there, reported; the bytes before are as ever.
TEST_F(CommandLineTest, RawImagesAreBoundedByTheirOwnBytes) {
  FatVolume volume;
  volume.addFile("KEPT", "TXT", text("kept"));  // cluster 12: track 2, record 1
  d88test::Image few = volume.image();
  // Tracks 0 to 3 stay, which is 20 sectors or 20480 bytes of data, while the geometry asks for 80
  // tracks. The image file is somewhat larger than its data because of its headers, so the output
  // gets a little beyond track 3 before it reaches the limit. That is why just one unread sector,
  // track 4 record 1, is reported before the cut.
  few.tracks.erase(few.tracks.find(4), few.tracks.end());
  const Bytes fewBytes = d88test::buildImage(few);
  d88test::writeFile(input_, fewBytes);
  d88test::ToolRun run = runTool({"d88unpack", "--raw", "-d", "few", input_}, work_.string());
  EXPECT_EQ(run.status, 2);
  const std::string size = std::to_string(fewBytes.size());
  EXPECT_EQ(run.out, "01.img " + size + "\n");
  EXPECT_EQ(run.err, formatted(kUnreadSector, "01.img", 1, 4, 1) +
                         formatted(kRawCut, "01.img", size.c_str()));
  const std::optional<Bytes> raw = file("few/01.img");
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(raw->size(), fewBytes.size());
  EXPECT_EQ(asText(Bytes(raw->begin() + 10 * 1024, raw->begin() + 10 * 1024 + 4)), "kept");

  // Every slot of two images at one track of 50 records numbered 1 to 50,
  // which no file system reads: each dump stops where its walks have passed
  // the image's bytes, the records once.
  d88test::Image shared;
  for (int r = 1; r <= 50; ++r) {
    d88test::SectorRecord record;
    record.r = static_cast<uint8_t>(r);
    record.data.assign(1024, static_cast<uint8_t>(r));
    shared.tracks[0].push_back(record);
  }
  // 0x2B0 is 688, the length of the image header and so the place where the first track begins.
  // Every other slot of the table points there too. Followed without a limit, 164 slots would turn
  // 50 records into 164 times their size.
  for (int slot = 1; slot < 164; ++slot) shared.trackOffsets[slot] = 0x2B0;
  const Bytes one = d88test::buildImage(shared);
  d88test::writeFile(input_, d88test::buildContainer({shared, shared}));
  run = runTool({"d88unpack", "--raw", "-d", "shared", input_}, work_.string());
  EXPECT_EQ(run.status, 2);
  // 50 records of 1024 bytes make 51200, each taken once. The error text is searched and not
  // compared whole, since the cut is only one of the things reported for such an image.
  EXPECT_EQ(run.out, "01.img 51200\n02.img 51200\n");
  EXPECT_NE(run.err.find(formatted(kRawCut, "01.img", "51200")), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(formatted(kRawCut, "02.img", "51200")), std::string::npos);
  const std::optional<Bytes> dump = file("shared/02.img");
  ASSERT_TRUE(dump.has_value());
  ASSERT_EQ(dump->size(), 51200u);
  // Each record is filled with its own number, so the first byte of the fiftieth kilobyte must be
  // 50. It shows that the last record was reached and stands in its place.
  EXPECT_EQ((*dump)[49 * 1024], 50);
  EXPECT_LT(dump->size(), one.size());
}

// A new user's first hour: the sample's subdirectory, its time, a broken
// directory in -j, FAT's lower-case flags, named failures, defaults from
// D88UNPACK.
TEST_F(CommandLineTest, TheSamplesDirectoryIsSoundAndKeepsItsTime) {
  const std::string sample = std::string(D88UNPACK_SOURCE_DIR) + "/examples/sample.d88";
  const d88test::ToolRun test = runTool({"d88unpack", "-r", "-t", "-i", "1", sample},
                                        work_.string());
  EXPECT_EQ(test.status, 0) << test.err;
  EXPECT_EQ(test.err, "");
  EXPECT_NE(test.out.find("GAMES/HELLO.BAS       18 1988/06/15 11:05:00 A    \n"),
            std::string::npos);
  const d88test::ToolRun run = runTool({"d88unpack", "-r", "-i", "1", sample}, work_.string());
  EXPECT_EQ(run.status, 0) << run.err;
  // tm_year counts from 1900 and tm_mon from 0, so this is 15 June 1988, 11:00. The value -1
  // leaves it to mktime to find out whether daylight saving time applied. HELLO.BAS inside carries
  // 11:05, and creating it changes the directory's own time, so the tool has to set the
  // directory's time after the files are in it.
  std::tm games{};
  games.tm_year = 88;
  games.tm_mon = 5;
  games.tm_mday = 15;
  games.tm_hour = 11;
  games.tm_isdst = -1;
  EXPECT_EQ(d88test::modificationTime((work_ / "GAMES").u8string()),
            static_cast<int64_t>(std::mktime(&games)));
  EXPECT_EQ(tree().at("GAMES/HELLO.BAS"), "10 PRINT \"HELLO\"\r\n");
}

TEST_F(CommandLineTest, ABrokenDirectoryIsBrokenInJson) {
  FatVolume volume;
  volume.setEntry(0, d88test::directoryEntry("LOOP", "", 0x10, 20, 0));
  volume.setFat(20, 21);
  volume.setFat(21, 20);
  d88test::writeFile(input_, d88test::buildImage(volume.image()));
  // The object is the same in both modes, and only the status differs: 2 for -t, 0 for -l. The
  // object of a broken directory ends with its result and has no byte count. Only the first line
  // is compared, because -t adds another object with the totals.
  for (const char* mode : {"-t", "-l"}) {
    const d88test::ToolRun run = runTool({"d88unpack", "-r", "-j", mode, input_}, work_.string());
    EXPECT_EQ(run.status, std::string(mode) == "-t" ? 2 : 0) << mode;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "{\"container\":\"" + d88test::jsonEscaped(input_) + "\",\"image\":1,\"name\":\"LOOP\",\"storedName\":\"4C4F4F50\",\"size\":0,\"time\":null,"
              "\"attributes\":16,\"letters\":\"D\",\"cluster\":20,\"result\":\"broken\"}")
        << mode;
  }
}

TEST_F(CommandLineTest, LowerCaseFlagsWhereNamesAreConverted) {
  d88test::Image pc98 = d88test::pc98Volume();
  // HELLO.TXT's entry, the first of the root directory (sector 5).
  pc98.tracks[0][5].data[12] = 0x08;
  d88test::writeFile(input_, d88test::buildImage(pc98));
  d88test::ToolRun run = runTool({"d88unpack", "-l", input_}, work_.string());
  EXPECT_EQ(run.out.substr(0, 9), "HELLO.TXT");
  run = runTool({"d88unpack", "-l", "-u", input_}, work_.string());
  EXPECT_EQ(run.out.substr(0, 9), "hello.TXT");
  pc98.tracks[0][5].data[12] = 0x18;
  d88test::writeFile(input_, d88test::buildImage(pc98));
  run = runTool({"d88unpack", "-l", "-j", input_}, work_.string());
  EXPECT_EQ(run.out.find("{\"container\":\"" + d88test::jsonEscaped(input_) + "\",\"image\":1,\"name\":\"hello.txt\",\"storedName\":\"48454C4C4F2E545854\""),
            0u);
  // The fixed geometry does not read the flags.
  FatVolume fixed;
  Bytes entry = d88test::directoryEntry("FIXED", "TXT", 0x20, 0, 0);
  // The same flag value on a disk of the fixed geometry has no effect even with -u, because there
  // the byte has no such meaning. The first nine characters are the whole name with its dot.
  entry[12] = 0x18;
  fixed.setEntry(0, entry);
  d88test::writeFile(input_, d88test::buildImage(fixed.image()));
  run = runTool({"d88unpack", "-l", "-u", input_}, work_.string());
  EXPECT_EQ(run.out.substr(0, 9), "FIXED.TXT");
}

TEST_F(CommandLineTest, FailuresNameThePathAndTheReasonWithAnyOption) {
  D88TEST_SKIP_UNLESS_POSIX();  // the C library's words, a FIFO
#if D88TEST_POSIX
  const std::string missing = root_.file("missing.d88");
  // With the container as the only argument the message is the short fixed one without a path. As
  // soon as an option is present, the message names the path and the reason, so each pair of calls
  // here differs by little more than "-l".
  d88test::ToolRun run = runTool({"d88unpack", missing}, work_.string());
  EXPECT_EQ(run.err, kOpenFailure);
  run = runTool({"d88unpack", "-l", missing}, work_.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, formatted(kOpenFailureNamed, missing.c_str(), "No such file or directory"));
  const std::string fifo = root_.file("fifo.d88");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  run = runTool({"d88unpack", "-l", fifo}, work_.string());
  // A FIFO opens without an error from the system, so the reason is the tool's own wording and not
  // one of the C library's texts.
  EXPECT_EQ(run.err, formatted(kOpenFailureNamed, fifo.c_str(), "not seekable"));
  // A directory at a file's name cannot be replaced.
  FatVolume volume;
  volume.addFile("A", "TXT", text("a"));
  d88test::writeFile(input_, d88test::buildImage(volume.image()));
  // The file itself could be written; it is the step of putting it at its name that fails. The
  // message names the path as it was built from the -d argument, relative to the working
  // directory.
  std::filesystem::create_directories(work_ / "out" / "A.TXT");
  run = runTool({"d88unpack", "-d", "out", input_}, work_.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, formatted(kWriteFailureNamed, "out/A.TXT", "Is a directory"));
  d88test::RunOptions full;
  full.stdoutPath = "/dev/full";
  run = runTool({"d88unpack", "-l", input_}, work_.string(), full);
  // A failing listing has no path, so "-" stands for standard output in the message.
  EXPECT_EQ(run.err, formatted(kWriteFailureNamed, "-", "No space left on device"));
#endif
}

TEST_F(CommandLineTest, DefaultsFromD88Unpack) {
  FatVolume volume;
  volume.addFile("\x83\x65\x83\x58\x83\x67", "TXT", text("t"));
  d88test::writeFile(input_, d88test::buildImage(volume.image()));
  d88test::RunOptions defaults;
  // The variable holds options as they would be typed. They act as if given before those on the
  // command line, so a line with only a container becomes a listing in UTF-8 and writes nothing.
  defaults.environment = {"D88UNPACK=-u -l"};
  d88test::ToolRun run = runTool({"d88unpack", input_}, work_.string(), defaults);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.TXT          1 1980/00/00 00:00:00 A    \n");
  EXPECT_TRUE(workEntries().empty());
  // The line's mode replaces the defaults'.
  run = runTool({"d88unpack", "-t", input_}, work_.string(), defaults);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF\xE3\x81\xAF"),
            std::string::npos);
  // Only options may stand in the variable. A container name in it is an error that ends the run,
  // and the prefix tells the user that the variable and not the line is at fault. Further text
  // follows the first line, so just that line is compared.
  defaults.environment = {"D88UNPACK=disk.d88"};
  run = runTool({"d88unpack", input_}, work_.string(), defaults);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
            "D88UNPACK: " + formatted(kNotAnOption, "disk.d88"));
}

// -m: many containers in one run, each into a directory of its name.
TEST_F(CommandLineTest, ManyContainersInOneRun) {
  FatVolume one;
  one.addFile("ONE", "TXT", text("1"));
  FatVolume two;
  two.addFile("TWO", "TXT", text("2"));
  std::filesystem::create_directories(root_.path() / "sub");
  const std::string a = root_.file("a.d88");
  // Two containers in different directories share the name a.d88, and both would claim the output
  // directory "a". The third has its extension in another case, which must be removed all the
  // same.
  const std::string sameName = (root_.path() / "sub" / "a.d88").string();
  const std::string b = root_.file("b.D88");
  const std::string missing = root_.file("missing.d88");
  d88test::writeFile(a, d88test::buildImage(one.image()));
  d88test::writeFile(sameName, d88test::buildImage(two.image()));
  d88test::writeFile(b, d88test::buildImage(two.image()));
  d88test::ToolRun run =
      runTool({"d88unpack", "-m", "-d", "out", a, sameName, missing, b}, work_.string());
  EXPECT_EQ(run.status, 1);  // the worst of the runs: one could not be opened
  EXPECT_EQ(run.err, formatted(kOpenFailureNamed, missing.c_str(), "No such file or directory"));
  EXPECT_EQ(run.out, "d88unpack: " + a + "\n" +
                        "ONE.TXT             1 1980/00/00 00:00:00 A    \n"
                        "d88unpack: " + sameName + "\n" +
                        "TWO.TXT             1 1980/00/00 00:00:00 A    \n"
                        "d88unpack: " + b + "\n" +
                        "TWO.TXT             1 1980/00/00 00:00:00 A    \n");
  const std::map<std::string, std::string> files = tree();
  EXPECT_EQ(files.at("out/a/ONE.TXT"), "1");
  // The second container of the same name gets "~2" added to its directory, so its file does not
  // mix with those of the first. Containers are numbered in the order of the command line.
  EXPECT_EQ(files.at("out/a~2/TWO.TXT"), "2");
  EXPECT_EQ(files.at("out/b/TWO.TXT"), "2");
  EXPECT_EQ(files.size(), 7u);  // three files and four directories
  // Listing only: nothing is created, each object names its container.
  std::filesystem::remove_all(work_ / "out");
  run = runTool({"d88unpack", "-m", "-l", "-j", a, b}, work_.string());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find("{\"container\":\"" + d88test::jsonEscaped(a) + "\""), 0u);
  EXPECT_NE(run.out.find("\n{\"container\":\"" + d88test::jsonEscaped(b) + "\""),
            std::string::npos);
  EXPECT_TRUE(workEntries().empty());
}

// -m reports each container on its own: a line naming it before its
// listing, its name first in every message about its images and files, no
// directory where nothing is written, -t's verdict for each and their sum.
TEST_F(CommandLineTest, OneReportPerContainer) {
  FatVolume sound;
  sound.addFile("ONE", "TXT", text("1"));
  // Two tracks of 256-byte records that hold nothing: no file system reads it.
  d88test::Image cut;
  for (int slot = 0; slot < 2; ++slot) {
    for (uint8_t r = 1; r <= 16; ++r) {
      d88test::SectorRecord record;
      record.c = 0;
      record.h = static_cast<uint8_t>(slot);
      record.r = r;
      record.n = 1;
      record.data.assign(256, 0);
      cut.tracks[slot].push_back(record);
    }
  }
  const std::string a = root_.file("a.d88");
  const std::string b = root_.file("b.d88");
  d88test::writeFile(a, d88test::buildImage(sound.image()));
  d88test::writeFile(b, d88test::buildImage(cut));
  // The reason is formatted first and placed into the outer message. The temporary string it comes
  // from lives until the end of the whole expression, so the pointer taken from it is valid for as
  // long as the outer call needs it.
  const std::string unread =
      formatted(kUnreadImage, 1, formatted(kTrackRecords, "16", "256").c_str());
  d88test::ToolRun run = runTool({"d88unpack", "-m", "-d", "out", a, b}, work_.string());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "d88unpack: " + a + "\n" +
                        "ONE.TXT             1 1980/00/00 00:00:00 A    \n"
                        "d88unpack: " + b + "\n");
  EXPECT_EQ(run.err, b + ": " + unread);
  // The output directory of a container is made only when there is a file to put into it. The
  // unreadable image still costs status 2 and has its message led by the container's path.
  EXPECT_TRUE(std::filesystem::exists(work_ / "out" / "a" / "ONE.TXT"));
  EXPECT_FALSE(std::filesystem::exists(work_ / "out" / "b"));
  std::filesystem::remove_all(work_ / "out");
  run = runTool({"d88unpack", "-m", "-t", a, b}, work_.string());
  // Each container closes with its own verdict, and after the last one comes the number of
  // containers with the sums. The sound container adds nothing to them, so the sum equals the
  // verdict of the second.
  EXPECT_EQ(run.out, "d88unpack: " + a + "\n" +
                        "ONE.TXT             1 1980/00/00 00:00:00 A    \n" + kTestSound +
                        "d88unpack: " + b + "\n" + formatted(kTestSummary, 0, 0, 1) +
                        formatted(kTestTotal, 2) + formatted(kTestSummary, 0, 0, 1));
  run = runTool({"d88unpack", "-m", "-t", "-j", a, b}, work_.string());
  // The totals are the last object and contain no nested one, so the last opening brace in the
  // output is where they start.
  EXPECT_EQ(run.out.substr(run.out.rfind('{')),
            "{\"containers\":2,\"damagedFiles\":0,\"unreadRecords\":0,\"unreadImages\":1}\n");
  run = runTool({"d88unpack", "-m", "-q", "-t", a, b}, work_.string());
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(workEntries().empty());
}

// The README's commands for archives of many disks, on copies of the
// sample, with the built program as d88unpack.
TEST(ArchiveRecipeTest, ThreeFormsOnTheSample) {
  D88TEST_SKIP_UNLESS_POSIX();  // sh, find, xargs
  const TempDir dir;
  const std::filesystem::path bin = dir.path() / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::create_symlink(d88test::toolPath(), bin / "d88unpack");
  const std::string sample = std::string(D88UNPACK_SOURCE_DIR) + "/examples/sample.d88";
  // Puts the directory with the link to the built program in front of the search path. The
  // commands can then say "d88unpack" as a user would, without finding an installed copy first.
  // They also drop D88UNPACK from the environment, so personal defaults cannot change the result.
  const std::string path = "export PATH='" + bin.string() + "':\"$PATH\"; ";
  const struct {
    const char* command;
    std::vector<std::string> made;
  } forms[] = {
      {"find archive -name '*.d88' -print0 | xargs -0 -n 256 -P \"$(nproc)\" env -u D88UNPACK "
       "d88unpack -m -d out",
       {"out/one/README.TXT", "out/two/README.TXT"}},
      {"find archive -name '*.d88' -print0 | xargs -0 -P \"$(nproc)\" -I{} sh -c 'env -u "
       "D88UNPACK d88unpack -s -d \"out/${1%.*}\" \"$1\" >/dev/null' sh {}",
       {"out/archive/one/01/README.TXT", "out/archive/x/two/02/NOTES.TXT"}},
      {"find archive -name '*.d88' -print0 | xargs -0 -P \"$(nproc)\" -I{} sh -c 'mkdir -p "
       "\"cat/${1%/*}\" && env -u D88UNPACK d88unpack -l -j \"$1\" >\"cat/$1.jsonl\"' sh {} && "
       "find cat -name '*.jsonl' -exec cat {} + >catalogue.jsonl",
       {"catalogue.jsonl"}},
  };
  for (const auto& form : forms) {
    // The path is the same for each form and the directory is rebuilt every time. What the last
    // form leaves behind is read after the loop, so the form that writes catalogue.jsonl has to
    // stay last.
    const std::filesystem::path work = dir.path() / "work";
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work / "archive" / "x");
    std::filesystem::copy_file(sample, work / "archive" / "one.d88");
    std::filesystem::copy_file(sample, work / "archive" / "x" / "two.d88");
    // The parentheses make the pipeline one unit, so the redirection silences all of it and "&&"
    // guards all of it: if the change of directory fails, nothing runs. The status of the last
    // part decides what std::system returns.
    const std::string command =
        "cd '" + work.string() + "' && " + path + "(" + form.command + ") >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << form.command;
    for (const std::string& made : form.made) {
      EXPECT_TRUE(std::filesystem::exists(work / made)) << form.command << ": " << made;
    }
  }
  const std::optional<Bytes> catalogue =
      d88test::readFile((dir.path() / "work" / "catalogue.jsonl").string());
  ASSERT_TRUE(catalogue.has_value());
  const std::string lines(catalogue->begin(), catalogue->end());
  // The catalogue has one object per line and is joined from two copies of the same sample, each
  // of which gives ten lines. The search below then shows that an object names the path of its
  // container as find printed it.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2 * 10);
  EXPECT_NE(lines.find("{\"container\":\"archive/x/two.d88\",\"image\":2,\"name\":\"NOTES.TXT\""),
            std::string::npos);
}

// Names reach a terminal harmless: their control bytes show as "?"; into a
// file or a pipe they stay as stored.
TEST_F(CommandLineTest, ControlBytesOnATerminal) {
  D88TEST_SKIP_UNLESS_POSIX();  // a pseudo-terminal through script(1)
  // The program script runs a command on a pseudo-terminal and copies what appears there. It is
  // the only way here to make the tool's standard output a terminal, so without it there is
  // nothing to test.
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script(1)";
  FatVolume volume;
  volume.addFile("A\x1B[2J", "TXT", text("a"));
  d88test::writeFile(input_, d88test::buildImage(volume.image()));
  const d88test::ToolRun piped = runTool({"d88unpack", "-l", input_}, work_.string());
  // Into a pipe the bytes pass unchanged: the name is nine bytes long including the escape byte.
  // The same listing on the terminal must have "?" in that place and no escape byte anywhere.
  EXPECT_EQ(piped.out.substr(0, 9), "A\x1B[2J.TXT");
  const std::string captured = root_.file("terminal.txt");
  const std::string command = "script -q -c '" + d88test::toolPath() + " -l " + input_ +
                              "' /dev/null >" + captured + " 2>&1 </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::optional<Bytes> screen = d88test::readFile(captured);
  ASSERT_TRUE(screen.has_value());
  const std::string shown(screen->begin(), screen->end());
  EXPECT_NE(shown.find("A?[2J.TXT"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\x1B'), std::string::npos);
}

// -t -r judges a subdirectory's own records as it judges a file's.
TEST_F(CommandLineTest, ASubdirectorysMissingRecordsAreDamage) {
  FatVolume volume;
  Bytes directory = d88test::directoryEntry("INNER", "TXT", 0x20, 0, 0);
  // Fills the rest of the cluster with zeros. A zero as the first byte of an entry marks the end
  // of a FAT directory, so a reader finds INNER.TXT and then stops.
  directory.resize(1024, 0);
  volume.storeFile({27}, directory);  // track 5, record 1
  volume.setEntry(0, d88test::directoryEntry("SUB", "", 0x10, 27, 0));
  d88test::Image image = volume.image();
  // Removes the directory's content but not its entry, which lies in the root. SUB is therefore
  // still listed, and the missing record counts against SUB itself: one damaged file and one
  // unread record, although no ordinary file is involved.
  image.tracks.erase(5);
  d88test::writeFile(input_, d88test::buildImage(image));
  const d88test::ToolRun run = runTool({"d88unpack", "-r", "-t", "-j", input_}, work_.string());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, formatted(kUnreadSector, "SUB", 1, 5, 1));
  EXPECT_NE(run.out.find("\"name\":\"SUB\",\"storedName\":\"535542\",\"size\":0,\"time\":null,"
                         "\"attributes\":16,\"letters\":\"D\",\"cluster\":27,\"result\":"
                         "\"damaged\",\"missingSectors\":[{\"track\":5,\"record\":1}],"
                         "\"missingRecords\":1,\"badRecords\":0}"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"damagedFiles\":1,\"unreadRecords\":1,"), std::string::npos);
}

// A file appears whole or not at all: many runs into one directory all
// succeed, and a run ended by a signal leaves no part of a file.
TEST(WholeFilesTest, ConcurrentRunsAndSignals) {
  D88TEST_SKIP_UNLESS_POSIX();  // sh, kill
  const TempDir dir;
  FatVolume volume;
  volume.addFile("SAME", "TXT", Bytes(5000, 0x53));
  volume.addFile("OTHER", "BIN", Bytes(30000, 0x4F));
  const std::string container = dir.file("disk.d88");
  d88test::writeFile(container, d88test::buildImage(volume.image()));
  const std::string tool = d88test::toolPath();
  const std::string work = (dir.path() / "work").string();
  std::filesystem::create_directories(work);
  // Starts forty runs at once on the same two names. Both a message and a failing status are
  // appended to one file outside the working directory, so a single empty file proves that every
  // run succeeded. The final wait keeps the shell from returning while runs are still writing.
  const std::string concurrent = "cd '" + work + "' && for i in $(seq 40); do '" + tool +
                                 "' '" + container +
                                 "' >/dev/null 2>>../errors || echo failed >>../errors & done; wait";
  ASSERT_EQ(std::system(concurrent.c_str()), 0);
  EXPECT_EQ(d88test::readFile(dir.file("errors")).value_or(Bytes()), Bytes());
  // The sizes span several clusters, and all runs write the same content. A mixture of lengths or
  // a file cut short by a second writer would show in the comparison of all bytes.
  EXPECT_EQ(d88test::readFile(work + "/SAME.TXT"), Bytes(5000, 0x53));
  EXPECT_EQ(d88test::readFile(work + "/OTHER.BIN"), Bytes(30000, 0x4F));

  // A signal at some moment of a long run: whatever it cut, every file is
  // whole and no temporary file is left.
  std::vector<d88test::Image> images;
  for (int k = 0; k < 64; ++k) images.push_back(volume.image());
  const std::string big = dir.file("big.d88");
  d88test::writeFile(big, d88test::buildContainer(images));
  // The delays aim at different stages of the run: near the start, and further along. Where the
  // signal falls depends on the machine, so the checks below accept any outcome, from no output at
  // all to a run that had finished already.
  for (const char* delay : {"0.002", "0.01", "0.03"}) {
    const std::string out = (dir.path() / ("out-" + std::string(delay))).string();
    // The trailing "true" gives the shell status 0 whatever happened to the run, and a complaint
    // from kill about a finished process is discarded. Waiting for the process ensures that
    // nothing changes in the directory while it is examined.
    const std::string run = "'" + tool + "' -s -d '" + out + "' '" + big +
                            "' >/dev/null & sleep " + delay +
                            "; kill -TERM $! 2>/dev/null; wait $!; true";
    ASSERT_EQ(std::system(run.c_str()), 0);
    if (!std::filesystem::exists(out)) continue;
    for (const auto& e : std::filesystem::recursive_directory_iterator(out)) {
      const std::string name = e.path().filename().string();
      // Temporary files carry this prefix until they are complete and get their final name. One
      // that remains would mean that the signal left a partial file behind.
      EXPECT_EQ(name.find(".d88unpack-"), std::string::npos) << delay << ": " << name;
      if (name == "SAME.TXT") {
        EXPECT_EQ(e.file_size(), 5000u);
      }
      if (name == "OTHER.BIN") {
        EXPECT_EQ(e.file_size(), 30000u);
      }
    }
  }
}

#if D88TEST_POSIX
#if defined(__SANITIZE_ADDRESS__)
#define D88TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// This test is nested instead of joined to the line above with "&&", because a compiler without
// __has_feature could not parse the call even when the first half is false.
#define D88TEST_SANITIZED 1
#endif
#endif

// Under a memory limit a run either ends as it would without one or stops
// with the out-of-memory message, status 1: never by a signal, every file
// it wrote whole, no temporary file left.
TEST_F(CommandLineTest, AMemoryLimitEndsTheRunCleanly) {
#ifdef D88TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
  std::vector<d88test::Image> images;
  for (int k = 0; k < 8; ++k) {
    FatVolume volume;
    for (int f = 0; f < 6; ++f) {
      // The six files of an image have 900 to 5400 bytes, and each file is filled with a byte of
      // its own: image k, file f gives k * 16 + f. A file with content from another one would
      // differ from the reference.
      volume.addFile("F" + std::to_string(k) + std::to_string(f), "BIN",
                     Bytes(static_cast<size_t>(900 * (f + 1)), static_cast<uint8_t>(k * 16 + f)));
    }
    images.push_back(volume.image());
  }
  d88test::writeFile(input_, d88test::buildContainer(images));
  // An unlimited run that serves as the reference. The limited runs use the same options, so each
  // of their files has a counterpart at the same relative path.
  const d88test::ToolRun whole =
      runTool({"d88unpack", "-s", "-d", "whole", input_}, work_.string());
  ASSERT_EQ(whole.status, 0) << whole.err;
  bool stopped = false;
  for (int megabytes = 4; megabytes <= 96; megabytes += 4) {
    const std::string out = "out" + std::to_string(megabytes);
    // The shell's limit is given in kilobytes, hence the factor 1024. "exec" replaces the shell
    // with the tool, so a tool ended by a signal is seen as such by WIFEXITED; a shell in between
    // would turn it into an ordinary exit status.
    const std::string command = "cd '" + work_.string() + "' && ulimit -v " +
                                std::to_string(megabytes * 1024) + " && exec '" +
                                d88test::toolPath() + "' -s -d " + out + " '" + input_ +
                                "' >/dev/null 2>" + out + ".err";
    // Created before the run, because a run that stops early may not get as far as making it, and
    // the walk over the directory below needs it to exist.
    std::filesystem::create_directory(work_ / out);
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << megabytes << " MB: ended by a signal";
    const std::optional<Bytes> err = file(out + ".err");
    if (WEXITSTATUS(status) == 1) {
      stopped = true;
      EXPECT_EQ(asText(*err), kOutOfMemory) << megabytes;
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 0) << megabytes;
    }
    // Applies to stopped and completed runs alike. A run that ran out of memory may have written
    // few files or none, but each one that is there must equal its counterpart, and a name
    // starting with a dot would be a temporary file left over.
    for (const auto& e : std::filesystem::recursive_directory_iterator(work_ / out)) {
      const std::string name = e.path().filename().u8string();
      EXPECT_NE(name[0], '.') << megabytes << " MB left " << name;
      if (!e.is_regular_file()) continue;
      const std::filesystem::path relative = std::filesystem::relative(e.path(), work_ / out);
      EXPECT_EQ(d88test::readFile(e.path().u8string()),
                d88test::readFile((work_ / "whole" / relative).u8string()))
          << megabytes << " MB: " << relative.u8string();
    }
  }
  // If every step had enough memory, the loop would have tested nothing but ordinary runs. At
  // least one limit must be low enough to stop the tool.
  EXPECT_TRUE(stopped) << "no limit stopped the run";
}
// Runs of -n into one directory at once: a name another run fills between
// the look and the link is kept as one that was there, and every run goes
// on to its end, status 0, each file whole.
TEST_F(CommandLineTest, ConcurrentRunsThatKeepWhatIsThere) {
  FatVolume volume;
  for (int f = 0; f < 40; ++f) {
    // Forty sizes from 200 to 2150 bytes with forty different fill values, so a file that is cut
    // short or belongs to another name is recognized.
    volume.addFile("F" + std::to_string(f), "BIN",
                   Bytes(static_cast<size_t>(200 + 50 * f), static_cast<uint8_t>(f)));
  }
  d88test::writeFile(input_, d88test::buildImage(volume.image()));
  constexpr int kRuns = 24;
  std::string script = "cd '" + work_.string() + "' && mkdir out || exit 1\n";
  for (int run = 0; run < kRuns; ++run) {
    const std::string n = std::to_string(run);
    // The braces keep the two commands together in one background job, so $? is the status of that
    // job's own run. Each run writes its messages and status to files with its number, and so no
    // two runs share an output.
    script += "{ '" + d88test::toolPath() + "' -n -d out '" + input_ + "' >/dev/null 2>err" + n +
              "; echo $? >status" + n + "; } &\n";
  }
  script += "wait";
  ASSERT_EQ(std::system(script.c_str()), 0);
  const std::string kept = std::string(": ") + kKept;
  for (int run = 0; run < kRuns; ++run) {
    const std::string n = std::to_string(run);
    EXPECT_EQ(asText(*file("status" + n)), "0\n") << asText(*file("err" + n));
    // Whatever it says is that a name was kept.
    std::string err = asText(*file("err" + n));
    // Goes through the messages line by line, because a run may have kept any number of names,
    // including none. Which run wins which name is a matter of chance; the only fixed thing is
    // that each line says a name was kept. A last line without a newline ends the loop as well.
    for (size_t line = 0; line < err.size();) {
      const size_t end = err.find('\n', line);
      EXPECT_NE(err.substr(line, end - line + 1).find(kept), std::string::npos) << err;
      line = end == std::string::npos ? err.size() : end + 1;
    }
  }
  // Whichever run created a file, its content must be the same and complete. The directory must
  // also be free of names with a leading dot, which runs that lost the race for a name could
  // otherwise leave.
  for (int f = 0; f < 40; ++f) {
    EXPECT_EQ(file("out/F" + std::to_string(f) + ".BIN"),
              Bytes(static_cast<size_t>(200 + 50 * f), static_cast<uint8_t>(f)));
  }
  for (const auto& e : std::filesystem::directory_iterator(work_ / "out")) {
    EXPECT_NE(e.path().filename().u8string()[0], '.') << e.path();
  }
}
#endif  // D88TEST_POSIX: ulimit, a shell

}  // namespace
}  // namespace d88unpack
