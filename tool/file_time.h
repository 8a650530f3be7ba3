// The date and time of a directory entry as the modification time of the file
// extracted for it.
#ifndef TOOL_FILE_TIME_H_
#define TOOL_FILE_TIME_H_

#include <ctime>
#include <optional>

#include "tool/directory_entry.h"

namespace d88unpack {

// The moment that the entry's stored date and time name, read as local time,
// when they form a real calendar date and time: a month 1 to 12, a day that
// the month has, hour 0 to 23, minute and second 0 to 59 (FAT's seconds are
// even: 0 to 58). Nothing for any other value, or where no time is stored.
std::optional<std::time_t> entryTime(const DirectoryEntry& entry);

}  // namespace d88unpack

#endif  // TOOL_FILE_TIME_H_
