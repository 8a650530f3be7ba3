/*
 * Turns a directory entry's stored date and time into a host timestamp, checking each field first
 * because mktime would otherwise carry an impossible date over into another day.
 */
#include "tool/file_time.h"

namespace d88unpack {

std::optional<std::time_t> entryTime(const DirectoryEntry& entry) {
  if (!entry.time) return std::nullopt;
  const d88fs::StoredTime& t = *entry.time;
  const int year = t.year;
  const int month = t.month;
  const int day = t.day;
  // The month is tested before daysInMonth() is called, so that function gets only months 1 to 12.
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > d88fs::daysInMonth(year, month) ||
      t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
      t.second > 59) {
    return std::nullopt;
  }
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  local.tm_isdst = -1;  // whatever the zone's rules say for that day
  const std::time_t moment = std::mktime(&local);
  if (moment == static_cast<std::time_t>(-1)) return std::nullopt;
  return moment;
}

}  // namespace d88unpack
