// -t: the listing lines of a run, nothing created, and every damage of the
// disk reported.
#ifndef TOOL_TEST_OUTPUT_H_
#define TOOL_TEST_OUTPUT_H_

#include <cstdio>
#include <set>
#include <utility>

#include "tool/entry_output.h"

namespace d88unpack {

// Lists each entry and judges the disk as a run would read it, reporting:
// - every sector that the FAT, the root directory, a plain file's bytes or
//   (-r) a subdirectory's come from and that the image's load did not
//   deliver (the run writes what the load left in its place), or that it
//   delivered from a record whose status marks a read error. Each is
//   reported once per image, under the name of the first that needs it
//   (the system record's, as its file system names it, "FAT", or as the
//   tool names its kind, the directory; or the file's name);
// - after the last image, a verdict (Listing::verdict);
// - a broken chain, as a run reports it, of a file or (-r) a directory.
// Both are damage. A name that a run would refuse is reported as the
// run reports it, and is not damage; its chain is not followed, as a run
// does not follow it. `reporting` stays owned by the caller.
// What -t found over the containers of -m: the sums of their verdicts.
struct TestTotals {
  int64_t containers = 0;
  int64_t damagedFiles = 0;
  int64_t unreadRecords = 0;
  int64_t unreadImages = 0;
  int64_t cutShortImages = 0;
};

class TestOutput : public EntryOutput {
 public:
  // `fileNames` shows names as a run would create them.
  // `container` is the path as given, for the verdict; with `recursive`
  // (-r) the records of the subdirectories walked are judged too; the
  // verdict is added to `totals` where it is not null.
  TestOutput(const Reporting& reporting, const Encoding& fileNames, const std::string& container,
             bool recursive, TestTotals* totals = nullptr)
      : reporting_(reporting), fileNames_(fileNames), container_(container),
        recursive_(recursive), totals_(totals) {}

  bool beginImage(int32_t number, const d88fs::Volume& volume) override;
  bool entry(const d88fs::Volume& volume, const DirectoryEntry& entry) override;
  void brokenDirectory(const DirectoryEntry& entry) override;
  // The verdict: the damaged entries, the records reported, the images.
  void end(int32_t unreadImages, int32_t cutShortImages) override;
  bool foundDamage() const override { return damaged_; }

 private:
  // Reports every sector of `bytes`, the bytes of `entry` in `volume`, that
  // the load did not deliver, and marks *result damaged for them.
  void reportMissing(const d88fs::Volume& volume, const DirectoryEntry& entry,
                     const FileBytes& bytes, EntryReport* result);
  // Reports the sector at `place` as not loaded (or, with `readError`, as
  // loaded from a record with a read-error status), for `name` (shown as
  // it is), unless it has been reported for this image.
  void report(const SectorPlace& place, const std::string& name, bool readError);

  const Reporting& reporting_;
  const Encoding& fileNames_;
  const std::string container_;
  const bool recursive_;
  TestTotals* const totals_;
  int32_t image_ = 0;
  int64_t damagedEntries_ = 0;
  int64_t unreadRecords_ = 0;
  std::set<std::pair<int32_t, int32_t>> reported_;  // (track, record)
  bool damaged_ = false;
};

}  // namespace d88unpack

#endif  // TOOL_TEST_OUTPUT_H_
