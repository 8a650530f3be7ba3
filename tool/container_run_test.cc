// runContainer, the whole run over an open container, in a temporary working
// directory.
#include "tool/container_run.h"

#include <gtest/gtest.h>

#include <memory>

#include "testing/d88_builder.h"
#include "testing/fat_volume.h"
#include "testing/formatted.h"
#include "testing/system_differences.h"
#include "testing/stream_contents.h"
#include "testing/temp_dir.h"
#include "tool/messages.h"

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
    return runContainer(reader_, Options(), FileIdentity{}, listing, messages_) == 0;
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

}  // namespace
}  // namespace d88unpack
