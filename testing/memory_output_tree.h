// An OutputTree kept in memory, for the whole-run fuzz target and tests: a
// run into it makes no file system call for what it writes. Its top stands
// for the current directory; paths are names joined by '/' below it. It
// behaves as a POSIX directory tree does for the tool's calls: a file
// appears at its name only when closed, replacing any file there; -n's
// keepExisting keeps whatever is there; a directory is never replaced; the
// file of the container's identity is never replaced (kIsContainer).
#ifndef TESTING_MEMORY_OUTPUT_TREE_H_
#define TESTING_MEMORY_OUTPUT_TREE_H_

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tool/output_tree.h"

namespace d88test {

class MemoryOutputTree : public d88unpack::OutputTree {
 public:
  // What is at a path.
  struct Node {
    bool directory = false;
    // A file put() there: its bytes; a file placed by close(): its index in
    // placed() (-1 for none).
    std::vector<uint8_t> put;
    int64_t placed = -1;
    d88unpack::FileIdentity identity;     // a file put() there with one
    std::optional<std::time_t> modified;  // as last set
  };

  // Puts the file `bytes` at `path` (in the top directory or one made
  // before), as the file of `identity`: the container a run reads, say.
  void put(const std::string& path, std::vector<uint8_t> bytes,
           const d88unpack::FileIdentity& identity);

  // The path below the top, with its directories made where missing; empty
  // for the top. Null, with errno set, where a file is in the way (ENOTDIR)
  // or the path leads outside the tree (EACCES: an absolute path, or a
  // component ".."; counted in escapes()).
  std::unique_ptr<Directory> openPath(const std::string& path) override;

  // Empties the tree, as a new one is, keeping the memory of the bytes of
  // the files it held for the files made after (a tree used for one run
  // after another need not fetch it anew each time).
  void clear();

  // Everything in the tree by path, directories included; the top is not
  // listed.
  const std::map<std::string, Node>& nodes() const { return nodes_; }
  // The bytes of the file `node` (of nodes()); none for a directory.
  const std::vector<uint8_t>& bytesOf(const Node& node) const;
  // Every file put at its name by close(), in order, with its path: a name
  // written twice is there twice.
  const std::vector<std::pair<std::string, std::vector<uint8_t>>>& placed() const {
    return placed_;
  }
  // How many names or paths handed to the tree would have led outside the
  // directory they were given for (empty, ".", "..", or holding '/' or a
  // zero byte; an absolute path): each was refused.
  int32_t escapes() const { return escapes_; }

 private:
  class MemoryDirectory;
  class MemoryFile;

  // `directory`/`name`, or `name` for the top (`directory` empty).
  static std::string join(const std::string& directory, const std::string& name);
  // Whether `name` is one name within a directory; counts it in escapes()
  // where it is not.
  bool isOneName(const std::string& name);

  // An empty buffer for a file's bytes, with the memory of one held before
  // where there is one; and a buffer given back for that.
  std::vector<uint8_t> takeBuffer();
  void giveBack(std::vector<uint8_t> buffer);

  std::map<std::string, Node> nodes_;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> placed_;
  int32_t escapes_ = 0;
  std::vector<std::vector<uint8_t>> spare_;
};

}  // namespace d88test

#endif  // TESTING_MEMORY_OUTPUT_TREE_H_
