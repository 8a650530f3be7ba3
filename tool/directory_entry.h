// An entry as the walk hands it to the outputs: the file system's neutral
// entry (fs/entry.h) and the directory it was found in; and the listing line
// printed for it.
#ifndef TOOL_DIRECTORY_ENTRY_H_
#define TOOL_DIRECTORY_ENTRY_H_

#include <cstdint>
#include <string>

#include "d88fs/entry.h"

namespace d88unpack {

using d88fs::EntryKind;

struct DirectoryEntry : d88fs::Entry {
  DirectoryEntry() = default;
  // Not explicit: an entry of the root directory is the file system's entry.
  DirectoryEntry(const d88fs::Entry& entry) : d88fs::Entry(entry) {}

  // With -r, the path of the directory that holds the entry, each name
  // followed by a '/' ("SUB/DEEP/"); empty in the root directory.
  std::string directory;
  // With -r, the directory's path as names are shown in UTF-8 (long names
  // where there are, converted names elsewhere), and its width on screen.
  std::string utf8Directory;
  int32_t utf8DirectoryWidth = 0;
  // With -r, a directory whose walk ends early (its chain is broken or
  // loops, it comes back to one being walked, or it lies too deep): its
  // result is "broken".
  bool brokenDirectory = false;

  // The entry as the listing and the messages name it: its directory's path
  // and its name.
  std::string path() const { return directory + name; }
};

// The listing line of `entry` up to, not including, its line end: the name
// left-aligned in the entry's name columns, the size right-aligned in 8 (the
// length a run writes where the entry has one, else its size), the date as
// YYYY/MM/DD and the time as HH:MM:SS ("----/--/-- --:--:--" where none is
// stored), each followed by a space, then the listed attribute letters and
// three spaces. Wider values push the rest of the line to the right. The
// name is `shownName`, `width` columns wide on screen (its byte count for
// the stored bytes), padded with spaces by that width.
std::string listingLine(const DirectoryEntry& entry, const std::string& shownName,
                        int32_t width);

// `name` with "~N" before its extension (the part from its last dot), or at
// its end where it has none: "GAME~2.BIN".
std::string numberedName(const std::string& name, int n);

// Whether `name` names a file in the current directory: not empty, not "."
// or "..", and holding no path separator.
bool isSafeOutputName(const std::string& name);

}  // namespace d88unpack

#endif  // TOOL_DIRECTORY_ENTRY_H_
