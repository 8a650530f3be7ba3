#include "tool/file_time.h"

namespace d88unpack {

namespace {

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<std::time_t> entryTime(const DirectoryEntry& entry) {
  const int year = entry.year();
  const int month = entry.month();
  const int day = entry.day();
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
      entry.hour() > 23 || entry.minute() > 59 || entry.second() > 58) {
    return std::nullopt;
  }
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = entry.hour();
  local.tm_min = entry.minute();
  local.tm_sec = entry.second();
  local.tm_isdst = -1;  // whatever the zone's rules say for that day
  const std::time_t moment = std::mktime(&local);
  if (moment == static_cast<std::time_t>(-1)) return std::nullopt;
  return moment;
}

}  // namespace d88unpack
