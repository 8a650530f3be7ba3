// runContainer, the whole run over an open container, in a temporary working
// directory.
#include "tool/container_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "testing/d88_builder.h"
#include "testing/fat_volume.h"
#include "testing/formatted.h"
#include "testing/memory_output_tree.h"
#include "testing/system_differences.h"
#include "testing/stream_contents.h"
#include "testing/temp_dir.h"
#include "tool/messages.h"
#include "tool/output_tree.h"

namespace d88unpack {
namespace {

using d88test::text;

using d88test::Bytes;
using d88test::FatVolume;

using d88test::streamContents;

class ContainerRunTest : public ::testing::Test {
 protected:
  ContainerRunTest() : chdir_(work_.path()) {}
  ~ContainerRunTest() override { std::fclose(messages_); }

  // Runs the container `bytes` with the listing going to `listing`.
  bool run(const Bytes& bytes, std::FILE* listing) {
    d88test::writeFile(input_.file("input.d88"), bytes);
    EXPECT_TRUE(reader_.open(input_.file("input.d88").c_str()));
    SystemOutputTree outputs;
    return runContainer(reader_, Options(), FileIdentity{}, outputs, listing, messages_) == 0;
  }

  d88test::TempDir input_;
  d88test::TempDir work_;
  d88test::ScopedChdir chdir_;
  d88::D88Reader reader_;
  std::FILE* messages_ = std::tmpfile();
};

TEST_F(ContainerRunTest, ImagesInFileOrderOverSharedBuffers) {
  FatVolume first;
  first.addFile("ONE", "TXT", text("first"));
  FatVolume second;
  second.addFile("TWO", "TXT", text("second"));
  // The third image lacks its directory records and the track of TWO.TXT's
  // cluster: it lists the second image's directory again and takes the
  // bytes from the second image's clusters, reported as records missing.
  d88test::Image third = second.image();
  third.tracks[1].resize(2);
  third.tracks.erase(2);
  std::FILE* const listing = std::tmpfile();
  EXPECT_FALSE(run(d88test::buildContainer({first.image(), second.image(), third}),
                   listing));
  EXPECT_EQ(streamContents(listing),
            "ONE.TXT             5 1980/00/00 00:00:00 A    \n"
            "TWO.TXT             6 1980/00/00 00:00:00 A    \n"
            "TWO.TXT             6 1980/00/00 00:00:00 A    \n");
  std::fclose(listing);
  EXPECT_EQ(work_.entries(), (std::vector<std::string>{"ONE.TXT", "TWO.TXT"}));
  EXPECT_EQ(d88test::readFile(work_.file("TWO.TXT")), text("second"));
  EXPECT_EQ(streamContents(messages_), d88test::formatted(kDamagedRecords, "TWO.TXT", 1, 0));
}

TEST_F(ContainerRunTest, ListingThatCannotBeWrittenFailsAfterEveryFile) {
  D88TEST_SKIP_UNLESS_POSIX();  // /dev/full
  FatVolume first;
  first.addFile("ONE", "", text("1"));
  FatVolume second;
  second.addFile("TWO", "", text("2"));
  std::FILE* const full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(run(d88test::buildContainer({first.image(), second.image()}), full));
  std::fclose(full);
  EXPECT_EQ(work_.entries(), (std::vector<std::string>{"ONE", "TWO"}));
  EXPECT_EQ(streamContents(messages_), kWriteFailure);
}

// What is below `top`: every directory (as "DIR/") and file by path, with
// the file's bytes.
std::map<std::string, Bytes> treeBelow(const std::filesystem::path& top) {
  std::map<std::string, Bytes> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    const std::string path = entry.path().lexically_relative(top).generic_string();
    if (entry.is_directory()) {
      found[path + "/"];
    } else {
      found[path] = *d88test::readFile(entry.path().string());
    }
  }
  return found;
}

// A run into a tree in memory gives what the same run into the system's
// files gives: the same files and directories with the same bytes, the same
// listing, messages and status, the container kept at its name and -n's
// files kept.
TEST_F(ContainerRunTest, MemoryTreeGetsWhatTheSystemGets) {
  D88TEST_SKIP_UNLESS_POSIX();  // the container's identity on the file system
  FatVolume first;
  first.addFile("ONE", "TXT", text("first"));
  first.addFile("TWO", "TXT", text("at the container's name"));
  first.addFile("KEPT", "", text("new"));
  FatVolume second;
  second.addFile("ONE", "TXT", text("second"));
  const Bytes container = d88test::buildContainer({first.image(), second.image()});
  struct Case {
    const char* what;
    Mode mode;
    bool split;
    bool noReplace;
  };
  for (const Case& c : {Case{"run", Mode::kExtract, false, false},
                        Case{"-s", Mode::kExtract, true, false},
                        Case{"-n", Mode::kExtract, false, true},
                        Case{"--raw", Mode::kRaw, false, false}}) {
    SCOPED_TRACE(c.what);
    Options options;
    options.mode = c.mode;
    options.split = c.split;
    options.noReplace = c.noReplace;
    options.container = "TWO.TXT";
    const auto runInto = [&](OutputTree& outputs, std::string* printed) {
      std::FILE* const listing = std::tmpfile();
      std::FILE* const messages = std::tmpfile();
      FileIdentity identity;
      d88::D88Reader reader;
      EXPECT_TRUE(reader.openStream(openContainer("TWO.TXT", &identity)));
      const int status = runContainer(reader, options, identity, outputs, listing, messages);
      *printed = streamContents(listing) + "|" + streamContents(messages);
      std::fclose(listing);
      std::fclose(messages);
      return status;
    };
    for (const auto& entry : std::filesystem::directory_iterator(work_.path())) {
      std::filesystem::remove_all(entry.path());
    }
    d88test::writeFile(work_.file("TWO.TXT"), container);
    d88test::writeFile(work_.file("KEPT"), text("old"));
    std::string fromSystem;
    SystemOutputTree system;
    const int systemStatus = runInto(system, &fromSystem);

    d88test::MemoryOutputTree memory;
    {
      FileIdentity identity;
      std::fclose(openContainer("TWO.TXT", &identity));
      memory.put("TWO.TXT", container, identity);
    }
    memory.put("KEPT", text("old"), FileIdentity{});
    std::string fromMemory;
    EXPECT_EQ(runInto(memory, &fromMemory), systemStatus);
    EXPECT_EQ(fromMemory, fromSystem);
    std::map<std::string, Bytes> held;
    for (const auto& node : memory.nodes()) {
      held[node.second.directory ? node.first + "/" : node.first] = memory.bytesOf(node.second);
    }
    EXPECT_EQ(held, treeBelow(work_.path()));
    EXPECT_EQ(memory.escapes(), 0);
  }
}

}  // namespace
}  // namespace d88unpack
