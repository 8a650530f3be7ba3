// End-to-end tests of the program's frame: arguments, opening, exit status.
#include <gtest/gtest.h>

#include "testing/d88_builder.h"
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
