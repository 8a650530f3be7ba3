#include "tool/file_time.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace d88unpack {

namespace {

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The file clock of the standard library has an epoch of its own. The two
// clocks tick together and their epochs lie a whole number of seconds apart,
// so the offset is the difference of their readings rounded to a second.
std::filesystem::file_time_type toFileTime(std::time_t moment) {
  using std::chrono::seconds;
  using FileClock = std::filesystem::file_time_type::clock;
  const auto fileNow = FileClock::now().time_since_epoch();
  const auto systemNow = std::chrono::system_clock::now().time_since_epoch();
  const seconds offset = std::chrono::round<seconds>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(fileNow) -
      std::chrono::duration_cast<std::chrono::nanoseconds>(systemNow));
  return std::filesystem::file_time_type(
      std::chrono::duration_cast<std::filesystem::file_time_type::duration>(
          seconds(moment) + offset));
}

}  // namespace

std::optional<std::time_t> entryTime(uint16_t date, uint16_t time) {
  const int year = (date >> 9) + 1980;
  const int month = (date >> 5) & 0x0F;
  const int day = date & 0x1F;
  const int hour = time >> 11;
  const int minute = (time >> 5) & 0x3F;
  const int second = (time & 0x1F) * 2;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 58) {
    return std::nullopt;
  }
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // whatever the zone's rules say for that day
  const std::time_t moment = std::mktime(&local);
  if (moment == static_cast<std::time_t>(-1)) return std::nullopt;
  return moment;
}

bool setModificationTime(const std::string& path, uint16_t date, uint16_t time) {
  const std::optional<std::time_t> moment = entryTime(date, time);
  if (!moment) return false;
  std::error_code error;
  std::filesystem::last_write_time(path, toFileTime(*moment), error);
  return !error;
}

}  // namespace d88unpack
