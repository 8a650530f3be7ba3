// The shipped sample: it is what the sample builder makes, and the tool's run
// on it gives the shipped listing.
#include <gtest/gtest.h>

#include "examples/sample_container.h"
#include "testing/run_tool.h"
#include "testing/system_differences.h"
#include "testing/temp_dir.h"

namespace d88test {
namespace {

const std::string kExamples = D88UNPACK_SOURCE_DIR "/examples/";

TEST(SampleTest, ShippedSampleIsUpToDate) {
  EXPECT_EQ(readFile(kExamples + "sample.d88"), sampleContainer())
      << "run the make_sample target to rebuild examples/sample.d88";
}

TEST(SampleTest, UnpacksToTheShippedListing) {
  const TempDir work;
  const ToolRun run =
      runTool({"d88unpack", kExamples + "sample.d88"}, work.path().string());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::optional<Bytes> listing = readFile(kExamples + "sample.listing");
  ASSERT_TRUE(listing.has_value());
  EXPECT_EQ(run.out, std::string(listing->begin(), listing->end()));
  EXPECT_EQ(work.entries(),
            (std::vector<std::string>{"COMMON.TXT", "EMPTY.DAT", "FRAGMENT.TXT",
                                      "NOTES.TXT", "PATTERN.BIN", "README.TXT",
                                      d88test::extractedName(
                                          "\x83\x65\x83\x58\x83\x67.TXT",
                                          "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.TXT")}));
  EXPECT_EQ(readFile(work.file("COMMON.TXT")),
            [] {
              const std::string s =
                  "COMMON.TXT of the second image replaces the first.\r\n";
              return Bytes(s.begin(), s.end());
            }());
  const std::optional<Bytes> fragment = readFile(work.file("FRAGMENT.TXT"));
  ASSERT_TRUE(fragment.has_value());
  const std::string last = "line 60 of a file stored in three pieces\r\n";
  EXPECT_EQ(std::string(fragment->end() - static_cast<long>(last.size()),
                        fragment->end()),
            last);
}

}  // namespace
}  // namespace d88test
