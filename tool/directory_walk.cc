#include "tool/directory_walk.h"

#include <algorithm>

#include "tool/name_pattern.h"

namespace d88unpack {

namespace {

class Walk {
 public:
  Walk(const d88fs::Volume& volume, const WalkSelection& selection, std::vector<bool>* matched,
       EntryOutput& output)
      : volume_(volume), selection_(selection), matched_(matched), output_(output) {}

  // The path of a directory, as stored and as UTF-8 shows it.
  struct Prefix {
    std::string stored;
    std::string utf8;
    int32_t utf8Width = 0;
  };

  // Walks `entries`, those of the directory `prefix` names; `selected` when
  // a pattern has selected the directory.
  bool directory(const std::vector<d88fs::Entry>& entries, const Prefix& prefix, int depth,
                 bool selected) {
    for (const d88fs::Entry& found : entries) {
      DirectoryEntry entry(found);
      entry.directory = prefix.stored;
      entry.utf8Directory = prefix.utf8;
      entry.utf8DirectoryWidth = prefix.utf8Width;
      const bool isDirectory = entry.kind == EntryKind::kDirectory;
      if (selection_.recursive && isDirectory && (entry.name == "." || entry.name == "..")) {
        continue;
      }
      if (excluded(entry)) continue;
      // A directory's own entries are read first, so that its result says
      // whether its walk ends early.
      Below below;
      if (selection_.recursive && isDirectory) {
        below = look(entry, depth);
        entry.brokenDirectory = below.refused || !below.whole;
      }
      // Every pattern that matches counts, also below a selected directory.
      const bool hit = matches(entry);
      const bool chosen = selected || hit;
      if (chosen && !output_.entry(volume_, entry)) return false;
      if (selection_.recursive && isDirectory &&
          !subdirectory(entry, depth, chosen, below)) {
        return false;
      }
    }
    return true;
  }

 private:
  // Whether pattern `k` (of `patterns`, then of `excluded`) matches the
  // entry's path, shown as that pattern is matched.
  bool patternMatches(size_t k, const std::string& pattern, const DirectoryEntry& entry) const {
    const bool utf8 = k < selection_.inUtf8.size() && selection_.inUtf8[k];
    const Encoding& shown = utf8 ? *selection_.utf8 : *selection_.listed;
    return matchesNamePattern(pattern, shown.pathOf(entry).text, shown.isUtf8());
  }

  bool excluded(const DirectoryEntry& entry) const {
    for (size_t k = 0; k < selection_.excluded.size(); ++k) {
      if (patternMatches(selection_.patterns.size() + k, selection_.excluded[k], entry)) {
        return true;
      }
    }
    return false;
  }

  bool matches(const DirectoryEntry& entry) {
    if (selection_.patterns.empty()) return true;
    bool any = false;
    for (size_t k = 0; k < selection_.patterns.size(); ++k) {
      if (patternMatches(k, selection_.patterns[k], entry)) {
        any = true;
        (*matched_)[k] = true;
      }
    }
    return any;
  }

  // What lies below a directory entry.
  struct Below {
    // It comes back to a directory being walked, or lies too deep: it is not
    // walked.
    bool refused = false;
    std::vector<d88fs::Entry> entries;
    bool whole = true;  // its chain is not broken
  };

  Below look(const DirectoryEntry& entry, int depth) const {
    Below below;
    below.refused =
        std::find(ancestors_.begin(), ancestors_.end(), entry.startCluster) != ancestors_.end() ||
        depth >= kMostDirectoryDepth;
    if (!below.refused) below.whole = volume_.entries(&entry, &below.entries);
    return below;
  }

  bool subdirectory(const DirectoryEntry& entry, int depth, bool selected, const Below& below) {
    if (below.refused) {
      output_.brokenDirectory(entry);
      return true;
    }
    const std::vector<d88fs::Entry>& entries = below.entries;
    const bool whole = below.whole;
    if (!output_.enterDirectory(entry)) return false;
    ancestors_.push_back(entry.startCluster);
    Prefix prefix;
    prefix.stored = entry.path() + "/";
    if (selection_.utf8 != nullptr) {
      const Encoding::Shown name = selection_.utf8->nameOf(entry);
      prefix.utf8 = entry.utf8Directory + name.text + "/";
      prefix.utf8Width = entry.utf8DirectoryWidth + name.width + 1;
    }
    const bool completed = directory(entries, prefix, depth + 1, selected);
    ancestors_.pop_back();
    output_.leaveDirectory();
    if (completed && !whole) output_.brokenDirectory(entry);
    return completed;
  }

  const d88fs::Volume& volume_;
  const WalkSelection& selection_;
  std::vector<bool>* matched_;
  EntryOutput& output_;
  std::vector<uint32_t> ancestors_;  // start clusters of the directories being walked
};

}  // namespace

bool walkVolume(const d88fs::Volume& volume, const WalkSelection& selection,
                std::vector<bool>* matched, EntryOutput& output) {
  std::vector<d88fs::Entry> root;
  volume.entries(nullptr, &root);
  Walk walk(volume, selection, matched, output);
  return walk.directory(root, {}, 0, false);
}

}  // namespace d88unpack
