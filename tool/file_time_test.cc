/*
 * Checks entryTime() on raw FAT date and time words that first pass through the directory decoder,
 * so both steps are tested together. Each test holds a scoped object that fixes the local time
 * zone, since the expected results depend on it, and puts the former one back at the end. One test
 * compares exact moments, the other expects no value.
 */
#include "tool/file_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

#include "fs/fat/fat_entry.h"
#include "testing/fat_volume.h"

namespace d88unpack {
namespace {

using d88test::fatDate;
using d88test::fatTime;

std::optional<std::time_t> timeOf(uint16_t date, uint16_t time) {
  const DirectoryEntry entry =
      d88fs::fat::decodeDirectoryEntry(d88test::directoryEntry("X", "", 0, 0, 0, date, time).data());
  return entryTime(entry);
}

// Sets the variable TZ to `value` (an empty one removes it); the C
// libraries of both systems read it.
void setTimeZoneVariable(const std::string& value) {
#ifdef _WIN32
  _putenv(("TZ=" + value).c_str());
  _tzset();
#else
  if (value.empty()) {
    unsetenv("TZ");
  } else {
    setenv("TZ", value.c_str(), 1);
  }
  tzset();
#endif
}

// Runs the test body with the local time zone set to `zone`.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    const char* old = getenv("TZ");
    // Copied before TZ changes, because the change may invalidate the pointer getenv gave. With TZ
    // unset, previous_ stays empty and the destructor unsets it again.
    if (old != nullptr) previous_ = old;
    setTimeZoneVariable(zone);
  }
  ~ScopedTimeZone() { setTimeZoneVariable(previous_); }

 private:
  std::string previous_;
};

TEST(FileTimeTest, RealDatesAndTimesAreLocalTime) {
  // A minus sign in TZ means east of Greenwich: JST-9 is nine hours ahead of UTC, so its moment
  // lies 9 * 3600 seconds before that of the same clock reading in UTC.
  const struct {
    const char* zone;
    uint16_t date, time;
    std::time_t expected;
  } cases[] = {
      {"UTC0", fatDate(1980, 1, 1), fatTime(0, 0, 0), 315532800},
      {"UTC0", fatDate(2107, 12, 31), fatTime(23, 59, 58), 4354819198},
      {"UTC0", fatDate(2000, 2, 29), fatTime(12, 30, 44), 951827444},
      {"JST-9", fatDate(1988, 6, 15), fatTime(9, 12, 30), 582369150 - 9 * 3600},
  };
  for (const auto& c : cases) {
    const ScopedTimeZone zone(c.zone);
    EXPECT_EQ(timeOf(c.date, c.time), std::optional<std::time_t>(c.expected))
        << c.zone << " " << c.date << " " << c.time;
  }
}

TEST(FileTimeTest, FieldsThatNameNoRealMoment) {
  const ScopedTimeZone zone("UTC0");
  const struct {
    const char* what;
    uint16_t date, time;
  } cases[] = {
      {"month 0", fatDate(1990, 0, 1), 0},
      {"month 13", fatDate(1990, 13, 1), 0},
      {"day 0", fatDate(1990, 1, 0), 0},
      {"April 31", fatDate(1990, 4, 31), 0},
      {"February 29 of a common year", fatDate(1981, 2, 29), 0},
      {"February 29 of 2100", fatDate(2100, 2, 29), 0},
      {"hour 24", fatDate(1990, 1, 1), fatTime(24, 0, 0)},
      {"minute 60", fatDate(1990, 1, 1), fatTime(0, 60, 0)},
      {"second 60", fatDate(1990, 1, 1), fatTime(0, 0, 60)},
      {"all zero", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(timeOf(c.date, c.time), std::nullopt) << c.what;
  }
}

}  // namespace
}  // namespace d88unpack
