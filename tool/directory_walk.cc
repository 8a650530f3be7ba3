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
      // Every pattern that matches counts, also below a selected directory.
      const bool hit = matches(entry);
      const bool chosen = selected || hit;
      if (chosen && !output_.entry(volume_, entry)) return false;
      if (selection_.recursive && isDirectory && !subdirectory(entry, depth, chosen)) {
        return false;
      }
    }
    return true;
  }

 private:
  bool matches(const DirectoryEntry& entry) {
    if (selection_.patterns.empty()) return true;
    const std::string path = selection_.listed->pathOf(entry).text;
    bool any = false;
    for (size_t k = 0; k < selection_.patterns.size(); ++k) {
      if (matchesNamePattern(selection_.patterns[k], path, selection_.listed->isUtf8())) {
        any = true;
        (*matched_)[k] = true;
      }
    }
    return any;
  }

  bool subdirectory(const DirectoryEntry& entry, int depth, bool selected) {
    const bool walking =
        std::find(ancestors_.begin(), ancestors_.end(), entry.startCluster) != ancestors_.end();
    if (walking || depth >= kMostDirectoryDepth) {
      output_.brokenDirectory(entry);
      return true;
    }
    std::vector<d88fs::Entry> entries;
    const bool whole = volume_.entries(&entry, &entries);
    if (!output_.enterDirectory(entry)) return false;
    ancestors_.push_back(entry.startCluster);
    Prefix below;
    below.stored = entry.path() + "/";
    if (selection_.utf8 != nullptr) {
      const Encoding::Shown name = selection_.utf8->nameOf(entry);
      below.utf8 = entry.utf8Directory + name.text + "/";
      below.utf8Width = entry.utf8DirectoryWidth + name.width + 1;
    }
    const bool completed = directory(entries, below, depth + 1, selected);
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
