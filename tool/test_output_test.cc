// -t's report of the system records that an image lacks.
#include "tool/test_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "testing/stream_contents.h"
#include "tool/messages.h"

namespace d88unpack {
namespace {

using d88fs::MissingSystemSector;
using d88fs::SystemRecord;

// A volume of no entries that lacks the system sectors it is given.
class MissingRecordsVolume : public d88fs::Volume {
 public:
  explicit MissingRecordsVolume(std::vector<MissingSystemSector> missing)
      : missing_(std::move(missing)) {}

  d88fs::Geometry geometry() const override { return {}; }
  bool entries(const d88fs::Entry*, std::vector<d88fs::Entry>* entries) const override {
    entries->clear();
    return true;
  }
  void fileBytes(const d88fs::Entry&, FileBytes* bytes) const override { *bytes = {}; }
  void sectorsOf(const d88fs::BytePiece&, std::vector<d88fs::VolumeSector>*) const override {}
  std::vector<MissingSystemSector> missingSystemSectors() const override { return missing_; }

 private:
  std::vector<MissingSystemSector> missing_;
};

std::string unread(const char* name, int track, int record) {
  char text[256];
  std::snprintf(text, sizeof text, kUnreadSector, name, 1, track, record);
  return text;
}

// A record is named as its file system names it, and by the tool's word
// for its kind where the file system has no name of its own.
TEST(TestOutputTest, NamesMissingRecords) {
  const MissingRecordsVolume volume({
      {{0, 2}, SystemRecord::kAllocationTable, "FAT"},
      {{0, 3}, SystemRecord::kAllocationTable, ""},
      {{0, 4}, SystemRecord::kDirectory, ""},
      {{0, 5}, SystemRecord::kDirectory, "DIR"},
      {{0, 6}, SystemRecord::kOther, ""},
      {{0, 7}, SystemRecord::kOther, "ID"},
  });
  std::FILE* const listed = std::tmpfile();
  std::FILE* const messages = std::tmpfile();
  ASSERT_NE(listed, nullptr);
  ASSERT_NE(messages, nullptr);
  const Encoding shown;
  TextListing listing(listed, shown);
  const Reporting reporting{listing, messages, shown, false, std::string()};
  TestOutput output(reporting, Encoding::forFileNames(), "disk.d88", false);
  ASSERT_TRUE(output.beginImage(1, volume));
  EXPECT_TRUE(output.foundDamage());
  EXPECT_EQ(d88test::streamContents(messages),
            unread("FAT", 0, 2) + unread(kAllocationTableLabel, 0, 3) +
                unread(kDirectoryLabel, 0, 4) + unread("DIR", 0, 5) +
                unread(kSystemRecordLabel, 0, 6) + unread("ID", 0, 7));
  std::fclose(listed);
  std::fclose(messages);
}

}  // namespace
}  // namespace d88unpack
