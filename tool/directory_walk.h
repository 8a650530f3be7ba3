// The walk over a loaded volume's directories that every mode shares.
#ifndef TOOL_DIRECTORY_WALK_H_
#define TOOL_DIRECTORY_WALK_H_

#include <string>
#include <vector>

#include "tool/encoding.h"
#include "tool/entry_output.h"
#include "d88fs/volume.h"

namespace d88unpack {

// The most levels of subdirectories that -r goes into.
constexpr int kMostDirectoryDepth = 16;

// Which entries the walk hands on, and how deep it goes.
struct WalkSelection {
  // NAME patterns (name_pattern.h), matched against the entries' paths as
  // `listed` shows them; none selects every entry.
  std::vector<std::string> patterns;
  const Encoding* listed = nullptr;
  // -x patterns, matched as `patterns` are: an entry whose path matches one
  // is not handed on, nor is anything below it, nor does it count for the
  // patterns.
  std::vector<std::string> excluded;
  // The patterns of `patterns` (the first of these) and `excluded` (after
  // them) matched against the paths in UTF-8, as `utf8` shows them, rather
  // than as `listed` does: patterns typed in a UTF-8 locale. One flag per
  // pattern, or none for all as `listed`.
  std::vector<bool> inUtf8;
  // -r: go into subdirectories.
  bool recursive = false;
  // Shows the paths in UTF-8 (DirectoryEntry::utf8Directory); null where no
  // name is ever shown so.
  const Encoding* utf8 = nullptr;
};

// Hands `output` every entry in use of the root directory of `volume`
// (d88fs::Volume::entries), in directory order. With patterns, only the
// entries whose path matches one of them are handed on, and matched[k] is
// set for each pattern k that matched (`matched` holds one flag per pattern).
//
// With `recursive`, each subdirectory's entries follow its own, depth first
// in directory order, with the directory's path (DirectoryEntry::directory);
// "." and ".." are skipped. A directory that a pattern selects selects
// everything below it. A directory whose chain is broken or loops, that
// comes back to one being walked, or that lies deeper than
// kMostDirectoryDepth, ends there (EntryOutput::brokenDirectory).
//
// Returns false as soon as the output does, after a failure that ends the
// run; true otherwise.
bool walkVolume(const d88fs::Volume& volume, const WalkSelection& selection,
                std::vector<bool>* matched, EntryOutput& output);

}  // namespace d88unpack

#endif  // TOOL_DIRECTORY_WALK_H_
