/*
 * Models a directory tree as a map from joined paths to nodes, with the top as the empty path.
 * openPath and openSubdirectory hand out directory handles, whose create() gives a file that
 * collects bytes privately until close() enters it in the map. The bytes of closed files live in
 * placed_, and nodes refer to them by index. Buffers circulate through spare_ to save allocations.
 * Handles hold a plain pointer to the tree, so the tree must outlive them.
 */
#include "testing/memory_output_tree.h"

#include <cerrno>

namespace d88test {

using d88unpack::FileIdentity;
using d88unpack::OutputFile;

namespace {

// An identity that is not known matches nothing, not even another unknown one.
bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

}  // namespace

class MemoryOutputTree::MemoryFile : public OutputTree::File {
 public:
  MemoryFile(MemoryOutputTree* tree, std::string path, const FileIdentity& container,
             bool keepExisting)
      : tree_(tree),
        path_(std::move(path)),
        container_(container),
        keepExisting_(keepExisting),
        bytes_(tree->takeBuffer()) {}
  // A file dropped without close(), or refused by it, leaves no node; its buffer just returns to
  // the tree.
  ~MemoryFile() override { tree_->giveBack(std::move(bytes_)); }

  bool write(const d88unpack::BytePiece* pieces, size_t count) override {
    for (size_t i = 0; i < count; ++i) {
      bytes_.insert(bytes_.end(), pieces[i].bytes, pieces[i].bytes + pieces[i].size);
    }
    return true;
  }
  bool setModificationTime(std::time_t moment) override {
    modified_ = moment;
    return true;
  }
  // The order of the checks decides the answer: with keepExisting, a directory or the container at
  // the path gives kExists, not EISDIR or kIsContainer.
  OutputFile::Placed close() override {
    const auto there = tree_->nodes_.find(path_);
    if (there != tree_->nodes_.end()) {
      if (keepExisting_) return OutputFile::Placed::kExists;
      if (there->second.directory) {
        errno = EISDIR;
        return OutputFile::Placed::kFailed;
      }
      if (sameFile(there->second.identity, container_)) return OutputFile::Placed::kIsContainer;
    }
    Node& node = tree_->nodes_[path_];
    // Drops the old file's put() bytes, identity and time, so nothing of it shows through the new
    // one.
    node = Node();
    // The index is taken before the append below, so it is that of the new element. Bytes of a
    // replaced file stay in placed_ under their old index.
    node.placed = static_cast<int64_t>(tree_->placed_.size());
    node.modified = modified_;
    tree_->placed_.emplace_back(path_, std::move(bytes_));
    // A moved-from vector has unspecified content; this makes it empty for certain.
    bytes_.clear();
    return OutputFile::Placed::kPlaced;
  }

 private:
  MemoryOutputTree* const tree_;
  const std::string path_;
  const FileIdentity container_;
  const bool keepExisting_;
  std::vector<uint8_t> bytes_;
  std::optional<std::time_t> modified_;
};

class MemoryOutputTree::MemoryDirectory : public OutputTree::Directory {
 public:
  MemoryDirectory(MemoryOutputTree* tree, std::string path)
      : tree_(tree), path_(std::move(path)) {}

  // Const for the handle only: the tree behind tree_ does change. A directory already there is
  // reused even with keepExisting, while an ordinary file gives way to the new directory.
  std::unique_ptr<Directory> openSubdirectory(const std::string& name,
                                              const FileIdentity& container,
                                              bool keepExisting) const override {
    if (!tree_->isOneName(name)) {
      errno = EACCES;
      return nullptr;
    }
    const std::string path = join(path_, name);
    const auto there = tree_->nodes_.find(path);
    if (there != tree_->nodes_.end() && !there->second.directory) {
      if (keepExisting || sameFile(there->second.identity, container)) {
        errno = EEXIST;
        return nullptr;
      }
      tree_->nodes_.erase(there);
    }
    tree_->nodes_[path].directory = true;
    return std::make_unique<MemoryDirectory>(tree_, path);
  }

  OutputFile::Created create(const std::string& name, const FileIdentity& container,
                             bool keepExisting,
                             std::unique_ptr<OutputTree::File>* file) const override {
    // Callers get a null file from every failing path.
    file->reset();
    if (!tree_->isOneName(name)) {
      errno = EACCES;
      return OutputFile::Created::kFailed;
    }
    const std::string path = join(path_, name);
    // Only keepExisting is settled here. A directory or the container at the path is left for
    // close(), which also looks again for files that appeared meanwhile.
    if (keepExisting && tree_->nodes_.count(path) > 0) return OutputFile::Created::kExists;
    *file = std::make_unique<MemoryFile>(tree_, path, container, keepExisting);
    return OutputFile::Created::kCreated;
  }

  bool setModificationTime(std::time_t moment) override {
    if (path_.empty()) return true;  // the top: the current directory's time is not kept
    // openPath or openSubdirectory made this node before handing out the handle.
    tree_->nodes_[path_].modified = moment;
    return true;
  }

 private:
  MemoryOutputTree* const tree_;
  const std::string path_;
};

// Replaces any node at the path without checks. `placed` stays -1, which makes bytesOf return
// these bytes.
void MemoryOutputTree::put(const std::string& path, std::vector<uint8_t> bytes,
                           const FileIdentity& identity) {
  Node& node = nodes_[path];
  node = Node();
  node.put = std::move(bytes);
  node.identity = identity;
}

void MemoryOutputTree::clear() {
  // Only buffers of closed files are kept; bytes from put() go with their nodes.
  for (auto& file : placed_) giveBack(std::move(file.second));
  placed_.clear();
  nodes_.clear();
  escapes_ = 0;
}

// The reference may dangle once another close() grows placed_, or after clear(). A directory has
// neither kind of bytes and gives the empty `put`.
const std::vector<uint8_t>& MemoryOutputTree::bytesOf(const Node& node) const {
  return node.placed >= 0 ? placed_[static_cast<size_t>(node.placed)].second : node.put;
}

std::vector<uint8_t> MemoryOutputTree::takeBuffer() {
  if (spare_.empty()) return {};
  std::vector<uint8_t> buffer = std::move(spare_.back());
  spare_.pop_back();
  return buffer;
}

void MemoryOutputTree::giveBack(std::vector<uint8_t> buffer) {
  // Enough for the files of a run or two; the rest are let go.
  constexpr size_t kMostSpare = 64;
  // A buffer without memory is not worth a place; one refused here is freed on return.
  if (buffer.capacity() == 0 || spare_.size() >= kMostSpare) return;
  buffer.clear();
  spare_.push_back(std::move(buffer));
}

// Walks the path name by name, making directories as it goes: "a//b/./c" makes a, a/b and a/b/c.
// Those made before a failure remain, so "a/../b" leaves a behind.
std::unique_ptr<d88unpack::OutputTree::Directory> MemoryOutputTree::openPath(
    const std::string& path) {
  if (!path.empty() && path[0] == '/') {
    ++escapes_;
    errno = EACCES;
    return nullptr;
  }
  std::string made;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    // Advanced before the `continue` below, or an empty name would loop forever.
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (!isOneName(name)) {
      errno = EACCES;
      return nullptr;
    }
    made = join(made, name);
    const auto there = nodes_.find(made);
    if (there != nodes_.end() && !there->second.directory) {
      errno = ENOTDIR;
      return nullptr;
    }
    nodes_[made].directory = true;
  }
  return std::make_unique<MemoryDirectory>(this, made);
}

std::string MemoryOutputTree::join(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + "/" + name;
}

bool MemoryOutputTree::isOneName(const std::string& name) {
  const bool one = !name.empty() && name != "." && name != ".." &&
                   name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
  if (!one) ++escapes_;
  return one;
}

}  // namespace d88test
