/*
 * Gives the days of a month by the Gregorian leap rule; `month` runs from 1 to 12.
 */
#include "d88fs/entry.h"

namespace d88fs {

int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace d88fs
