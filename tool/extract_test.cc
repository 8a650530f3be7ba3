// The run's output (ExtractOutput) over root directories put together in
// memory, in a temporary working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "testing/d88_builder.h"
#include "testing/fat_volume.h"
#include "testing/system_differences.h"
#if D88TEST_POSIX
#include "testing/file_size_limit.h"
#endif
#include "testing/stream_contents.h"
#include "testing/temp_dir.h"
#include "tool/directory_walk.h"
#include "tool/extract.h"
#include "fs/fat/fixed_volume.h"
#include "tool/messages.h"
#include "tool/output_tree.h"

namespace d88unpack {
namespace {

using d88fs::fat::FixedVolume;
using d88fs::fat::kEndOfChain;
using d88fs::fat::kLastCluster;
using d88fs::fat::LoadedSectors;
using d88test::Bytes;
using d88test::directoryEntry;

using d88test::streamContents;

// Bytes of `count` clusters from `first` on, cluster c filled with c.
Bytes clusterFill(int first, int count) {
  Bytes bytes;
  for (int c = first; c < first + count; ++c) {
    // The cast keeps the low eight bits, as the fixture's own fill does, so the two agree past
    // cluster 255: cluster 397 is filled with 141 in both.
    bytes.insert(bytes.end(), 1024, static_cast<uint8_t>(c));
  }
  return bytes;
}


// Holds one disk in memory, which a test fills in by directory slot and FAT link before run()
// extracts it into the temporary directory. As a cluster's bytes follow from its number, a file's
// contents show which clusters were read and in what order.
class ExtractTest : public ::testing::Test {
 protected:
  ExtractTest() : chdir_(work_.path()) {
    // Cluster c is filled with the byte c everywhere on the disk.
    for (int c = 2; c <= kLastCluster; ++c) {
      // The disk area begins with cluster 2, so cluster 12 starts at 10 * 1024 = 10240.
      std::fill_n(volume_->diskArea.begin() + (c - 2) * 1024, 1024,
                  static_cast<uint8_t>(c));
    }
  }
  ~ExtractTest() override {
    std::fclose(listing_);
    std::fclose(messages_);
  }

  void setEntry(int index, const Bytes& entry) {
    std::copy(entry.begin(), entry.end(),
              volume_->rootDirectory.begin() + index * 32);
  }
  // Walks the directory as a run of one image does.
  bool run() {
    const Encoding stored;
    TextListing lines(listing_, stored);
    const Reporting reporting{lines, messages_, stored, false, std::string()};
    SystemOutputTree outputs;
    // Made anew for each run, so no open directory, record of written names or damage flag carries
    // over. The disk, the two streams and the files already extracted do.
    ExtractOutput output(options_, FileIdentity{}, outputs, reporting, stored);
    const FixedVolume volume(*volume_, loaded_);
    return output.start() && output.beginImage(1, volume) &&
           walkVolume(volume, WalkSelection(), nullptr, output);
  }
  std::string listing() { return streamContents(listing_); }
  std::string messages() { return streamContents(messages_); }
  std::optional<Bytes> file(const std::string& fileName) {
    return d88test::readFile(work_.file(fileName));
  }

  Options options_;
  // Every sector delivered whole from a clean record, unless a test says
  // otherwise.
  LoadedSectors loaded_ = [] {
    LoadedSectors all;
    all.trackBytes.fill(d88fs::fat::kTrackSize);
    return all;
  }();
  // Declared before chdir_, whose initializer needs its path. Members are destroyed in reverse
  // order, so chdir_ goes first and the directory after it.
  d88test::TempDir work_;
  d88test::ScopedChdir chdir_;
  const std::unique_ptr<d88fs::fat::VolumeBuffers> volume_ = std::make_unique<d88fs::fat::VolumeBuffers>();
  // Deleted by the system when closed; a test that needs an empty stream closes this one and opens
  // another.
  std::FILE* listing_ = std::tmpfile();
  std::FILE* messages_ = std::tmpfile();
};

TEST_F(ExtractTest, FollowsTheChainAndWritesTheSize) {
  const struct {
    const char* what;
    // For {12, 13, 14} and 2500, clusters 12 and 13 give 1024 bytes each and the end cluster the
    // 452 left. For {20} and 3072 the end cluster comes first, so everything is read straight on
    // through 20, 21 and 22.
    std::vector<int> chain;  // the entry's start cluster first; last is 0xFFF
    int32_t size;
    Bytes expected;
  } cases[] = {
      {"two clusters and 452 bytes", {12, 13, 14}, 2500,
       [] { Bytes b = clusterFill(12, 3); b.resize(2500); return b; }()},
      {"whole clusters, the last piece from the end cluster", {12, 13}, 2048,
       clusterFill(12, 2)},
      {"the final piece is empty", {12, 13, 14}, 2048, clusterFill(12, 2)},
      {"the last piece runs on past the end cluster", {20}, 3072,
       clusterFill(20, 3)},
      {"fragmented", {30, 12, 50}, 3000,
       [] {
         Bytes b = clusterFill(30, 1);
         const Bytes b12 = clusterFill(12, 1), b50 = clusterFill(50, 1);
         b.insert(b.end(), b12.begin(), b12.end());
         b.insert(b.end(), b50.begin(), b50.begin() + 952);
         return b;
       }()},
      {"chain longer than the size", {12, 13, 14}, 1024, clusterFill(12, 1)},
      {"size ends inside a cluster of a longer chain", {12, 13}, 500,
       Bytes(500, 12)},
      {"the end of the disk", {397}, 5 * 1024, clusterFill(397, 5)},
  };
  int index = 0;
  for (const auto& c : cases) {
    volume_->fatTable.fill(0);
    for (size_t i = 0; i < c.chain.size(); ++i) {
      // {30, 12, 50} sets entry 30 to 12, entry 12 to 50 and entry 50 to the end mark.
      volume_->fatTable[c.chain[i]] = i + 1 < c.chain.size()
                                           ? static_cast<uint16_t>(c.chain[i + 1])
                                           : kEndOfChain;
    }
    // Each case has its own name, as files of earlier cases stay in the directory and could pass
    // for this one's.
    const std::string fileName = "F" + std::to_string(index);
    setEntry(0, directoryEntry(fileName, "", 0x20,
                               static_cast<uint16_t>(c.chain[0]), c.size));
    EXPECT_TRUE(run()) << c.what;
    EXPECT_EQ(file(fileName), c.expected) << c.what;
    ++index;
  }
  EXPECT_EQ(messages(), "");
}

// Neither entry has a usable chain: start cluster 0 is outside the disk, and cluster 12 is given
// no link. With no bytes wanted the chain is not looked at, so no message comes. The listing still
// shows the stored -100.
TEST_F(ExtractTest, EmptyAndNegativeSizesGiveEmptyFiles) {
  setEntry(0, directoryEntry("EMPTY", "", 0x20, 0, 0));
  setEntry(1, directoryEntry("NEG", "", 0x20, 12, -100));
  EXPECT_TRUE(run());
  EXPECT_EQ(file("EMPTY"), Bytes());
  EXPECT_EQ(file("NEG"), Bytes());
  EXPECT_EQ(listing(),
            "EMPTY               0 1980/00/00 00:00:00 A    \n"
            "NEG              -100 1980/00/00 00:00:00 A    \n");
  EXPECT_EQ(messages(), "");
}

TEST_F(ExtractTest, WalkSkipsDeletedEntriesAndStopsAtTheEnd) {
  // A first byte of 0xE5 marks a deleted entry. The escape ends before the O, which is no hex
  // digit.
  setEntry(0, directoryEntry("\xE5OLD", "", 0x20, 0, 0));
  setEntry(1, directoryEntry("LABEL", "", 0x08, 0, 0));
  setEntry(2, directoryEntry("SUB", "", 0x10, 12, 0));
  // 0x0F has the label bit 0x08 set along with read-only, hidden and system, so the entry counts
  // as a label and is not written, although it names a start cluster.
  setEntry(3, directoryEntry("ATTRS", "", 0x0F, 12, 0));
  setEntry(4, directoryEntry("KEPT", "", 0x20, 0, 0));
  // A zero first byte ends the directory, so AFTER is neither listed nor written.
  setEntry(5, Bytes(32, 0));
  setEntry(6, directoryEntry("AFTER", "", 0x20, 0, 0));
  EXPECT_TRUE(run());
  EXPECT_EQ(listing(),
            "LABEL               0 1980/00/00 00:00:00 V    \n"
            "SUB                 0 1980/00/00 00:00:00 D    \n"
            "ATTRS               0 1980/00/00 00:00:00 V S H R   \n"
            "KEPT                0 1980/00/00 00:00:00 A    \n");
  EXPECT_EQ(work_.entries(), std::vector<std::string>{"KEPT"});
}

// With slots 0 to 95 filled, no zero entry among them ends the walk early. Size 0 spares the files
// any clusters.
TEST_F(ExtractTest, EveryEntryInUse) {
  for (int i = 0; i < 96; ++i) {
    setEntry(i, directoryEntry("F" + std::to_string(i), "", 0x20, 0, 0));
  }
  EXPECT_TRUE(run());
  EXPECT_EQ(work_.entries().size(), 96u);
}

TEST_F(ExtractTest, BrokenChainsEndTheFileAndTheWalkGoesOn) {
  const std::string broken =
      std::string(": ") + kBrokenChain;
  const struct {
    const char* what;
    uint16_t start;
    // Pairs of a cluster and its FAT value. With {12, 13} and {13, 12}, the return to 12 ends the
    // file at 2048 of 10000 bytes. With 400 as the end cluster, 3000 bytes are wanted but only 400
    // and 401 are left on the disk, again 2048.
    std::vector<std::pair<int, uint16_t>> fat;
    int32_t size;
    Bytes expected;
  } cases[] = {
      {"start cluster 0", 0, {}, 10, Bytes()},
      {"start cluster past the disk", 402, {}, 10, Bytes()},
      {"start cluster past the FAT", 0xFFFF, {}, 10, Bytes()},
      {"chain leads to cluster 1", 12, {{12, 1}}, 3000, clusterFill(12, 1)},
      {"chain loops", 12, {{12, 13}, {13, 12}}, 10000, clusterFill(12, 2)},
      {"chain points at itself", 12, {{12, 12}}, 10000, clusterFill(12, 1)},
      {"last piece past the end of the disk", 400, {{400, 0xFFF}}, 3000,
       clusterFill(400, 2)},
  };
  int index = 0;
  for (const auto& c : cases) {
    volume_->fatTable.fill(0);
    for (const auto& [cluster, value] : c.fat) volume_->fatTable[cluster] = value;
    const std::string fileName = "B" + std::to_string(index++);
    setEntry(0, directoryEntry(fileName, "", 0x20, c.start, c.size));
    setEntry(1, directoryEntry("NEXT", "", 0x20, 0, 0));
    // Fresh streams, so that the exact message and the count of two line ends below concern this
    // case alone.
    std::fclose(messages_);
    messages_ = std::tmpfile();
    std::fclose(listing_);
    listing_ = std::tmpfile();
    EXPECT_TRUE(run()) << c.what;
    EXPECT_EQ(file(fileName), c.expected) << c.what;
    EXPECT_EQ(messages(), fileName + broken) << c.what;
    // The line is ended once, and the walk goes on to the next entry.
    const std::string text = listing();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << c.what;
    EXPECT_NE(text.find("\nNEXT "), std::string::npos) << c.what;
    EXPECT_TRUE(file("NEXT").has_value()) << c.what;
  }
}

TEST_F(ExtractTest, ChainBeyondTheSizeIsNotLookedAt) {
  // The size is used up at cluster 13, whose FAT entry is garbage: the file
  // is whole and nothing is reported.
  volume_->fatTable[12] = 13;
  // 0x999 is 2457, far past the last cluster, so following it would report a broken chain.
  volume_->fatTable[13] = 0x999;
  setEntry(0, directoryEntry("WHOLE", "", 0x20, 12, 2048));
  EXPECT_TRUE(run());
  EXPECT_EQ(file("WHOLE"), clusterFill(12, 2));
  EXPECT_EQ(messages(), "");
}

TEST_F(ExtractTest, UnsafeNamesAreListedButNotWritten) {
  volume_->fatTable[12] = kEndOfChain;
  setEntry(0, directoryEntry("", "", 0x20, 12, 5));
  setEntry(1, directoryEntry("..", "", 0x20, 12, 5));
  setEntry(2, directoryEntry(".", "", 0x20, 12, 5));
  setEntry(3, directoryEntry("../ETC", "", 0x20, 12, 5));
  setEntry(4, directoryEntry("/TMP", "X", 0x20, 12, 5));
  setEntry(5, directoryEntry("OK", "", 0x20, 12, 5));
  EXPECT_TRUE(run());
  const std::string unsafe = std::string(": ") + kUnsafeName;
  // Each message is the shown name and then the reason. The first name is empty, so the text opens
  // with the reason.
  EXPECT_EQ(messages(), unsafe + ".." + unsafe + "." + unsafe + "../ETC" +
                            unsafe + "/TMP.X" + unsafe);
  EXPECT_EQ(listing(),
            "                    5 1980/00/00 00:00:00 A    \n"
            "..                  5 1980/00/00 00:00:00 A    \n"
            ".                   5 1980/00/00 00:00:00 A    \n"
            "../ETC              5 1980/00/00 00:00:00 A    \n"
            "/TMP.X              5 1980/00/00 00:00:00 A    \n"
            "OK                  5 1980/00/00 00:00:00 A    \n");
  EXPECT_EQ(work_.entries(), std::vector<std::string>{"OK"});
}

TEST_F(ExtractTest, SameNameAgainReplacesTheFile) {
  volume_->fatTable[12] = kEndOfChain;
  volume_->fatTable[13] = kEndOfChain;
  setEntry(0, directoryEntry("TWICE", "", 0x20, 12, 100));
  setEntry(1, directoryEntry("TWICE", "", 0x20, 13, 10));
  EXPECT_TRUE(run());
  // Exactly 10 bytes: writing over the first file in place, without cutting it, would leave 90
  // bytes of cluster 12 behind.
  EXPECT_EQ(file("TWICE"), Bytes(10, 13));
}

TEST_F(ExtractTest, FileThatCannotBeCreatedEndsTheWalk) {
  // A directory at the output name is not replaced, so putting the file there fails.
  std::filesystem::create_directory(work_.path() / "TAKEN");
  setEntry(0, directoryEntry("TAKEN", "", 0x20, 0, 0));
  setEntry(1, directoryEntry("LATER", "", 0x20, 0, 0));
  // A write failure makes entry() return false, which ends the walk; a refused name or a broken
  // chain leaves the result true.
  EXPECT_FALSE(run());
  EXPECT_EQ(messages(), kWriteFailure);
  // Stopped when it is put at its name, after its line has ended.
  EXPECT_EQ(listing(), "TAKEN               0 1980/00/00 00:00:00 A    \n");
  EXPECT_FALSE(file("LATER").has_value());
}

TEST_F(ExtractTest, WriteFailureEndsTheWalk) {
  D88TEST_SKIP_UNLESS_POSIX();
#if D88TEST_POSIX
  volume_->fatTable[12] = 13;
  volume_->fatTable[13] = kEndOfChain;
  // 1500 and 5000 bytes exceed the limit of 1024 set below. The empty file fits, and shows that
  // the same setup completes otherwise.
  for (const int32_t size : {1500, 5000, 0}) {
    std::fclose(messages_);
    messages_ = std::tmpfile();
    std::fclose(listing_);
    listing_ = std::tmpfile();
    setEntry(0, directoryEntry("BIG", "", 0x20, 12, size));
    setEntry(1, directoryEntry("LATER", "", 0x20, 0, 0));
    std::filesystem::remove(work_.path() / "LATER");
    bool completed;
    {
      // Confined to the run. The listing and message streams are written under the limit too, but
      // their few lines stay below it.
      const d88test::ScopedFileSizeLimit limit(1024);
      completed = run();
    }
    EXPECT_EQ(completed, size == 0) << size;
    EXPECT_EQ(messages(), size == 0 ? "" : kWriteFailure) << size;
    // The file is written at once after its line has ended.
    EXPECT_EQ(listing().back(), '\n') << size;
    // Nothing after the failure is looked at.
    EXPECT_EQ(file("LATER").has_value(), size == 0) << size;
  }
#endif
}

}  // namespace
}  // namespace d88unpack
