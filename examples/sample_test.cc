// The shipped sample: it is what the sample builder makes, and the tool's run
// on it gives the shipped listing.
#include <gtest/gtest.h>

#include "examples/sample_container.h"
#include "testing/run_tool.h"
#include "testing/system_differences.h"
#include "testing/temp_dir.h"
#include "tool/encoding.h"
#include "tool/platform.h"

namespace d88test {
namespace {

// The macro has to expand to a string literal, since it is joined to "/examples/" by literal
// concatenation.
const std::string kExamples = D88UNPACK_SOURCE_DIR "/examples/";

TEST(SampleTest, ShippedSampleIsUpToDate) {
  // An optional without a value is unequal to any bytes, so an absent result fails here instead of
  // passing for an empty file.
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
  // The list is compared whole, so it also shows what must not appear: the volume label, the
  // deleted entry and the GAMES subdirectory. COMMON.TXT stands once although both images hold a
  // file of that name.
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
  // The last row has to be the very end of the file. This fails if the third cluster is not
  // reached, or if the short last piece is written with the rest of its cluster instead of being
  // cut at the entry's size.
  EXPECT_EQ(std::string(fragment->end() - static_cast<long>(last.size()),
                        fragment->end()),
            last);
}

TEST(SampleTest, InUtf8AndAsJson) {
  const TempDir work;
  const std::optional<Bytes> listing = readFile(kExamples + "sample.listing");
  ASSERT_TRUE(listing.has_value());
  // Padded by the stored width, the UTF-8 listing is the shipped one
  // converted line by line.
  d88unpack::Cp932Converter converter;
  // The expected text is made with this converter, so the test stops here if it cannot be opened.
  ASSERT_TRUE(converter.open());
  const std::string utf8Listing =
      d88unpack::Encoding(&converter).show(std::string(listing->begin(), listing->end())).text;
  const ToolRun utf8 = runTool({"d88unpack", "-u", kExamples + "sample.d88"}, work.path().u8string());
  EXPECT_EQ(utf8.status, 0);
  EXPECT_EQ(utf8.err, "");
  EXPECT_EQ(utf8.out, utf8Listing);
  // The file's bytes are as stored: テスト in Shift_JIS and a line end.
  EXPECT_EQ(readFile(work.file("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.TXT")),
            (Bytes{0x83, 0x65, 0x83, 0x58, 0x83, 0x67, 0x0D, 0x0A}));

  const ToolRun json = runTool({"d88unpack", "-l", "-j", kExamples + "sample.d88"},
                               work.path().u8string());
  EXPECT_EQ(json.status, 0);
  size_t lines = 0;
  // A JSON string cannot hold a raw newline, so each one counted ends a line of output; the
  // comparison adds 1 or 0.
  for (const char c : json.out) lines += c == '\n';
  EXPECT_EQ(lines, 10u);
  // The values come from the entry set in the first volume. In storedName, 2E is the dot and
  // 545854 is TXT; attributes 33 is 0x21, read-only (0x01) with archive (0x20), hence AR. The
  // newline that closes the pattern ties the match to the end of a line.
  EXPECT_NE(json.out.find("{\"container\":\"" + d88test::jsonEscaped(kExamples + "sample.d88") + "\",\"image\":1,\"name\":\"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.TXT\","
                          "\"storedName\":\"8365835883672E545854\",\"size\":8,"
                          "\"time\":\"1988-06-15T10:30:00\",\"attributes\":33,\"letters\":\"AR\","
                          "\"cluster\":80,\"result\":\"listed\"}\n"),
            std::string::npos);
}

}  // namespace
}  // namespace d88test
