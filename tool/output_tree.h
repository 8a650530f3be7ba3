// Where the run and --raw put what they write: directories, and files that
// appear whole or not at all. The program writes into the system's files
// (SystemOutputTree, over OutputDirectory and OutputFile of platform.h); a
// tree may instead keep everything in memory (testing/memory_output_tree.h,
// for the whole-run fuzz target and tests), so that a run makes no file
// system call for its output. Every operation keeps the contract of the
// platform call it stands for, failures and errno included.
#ifndef TOOL_OUTPUT_TREE_H_
#define TOOL_OUTPUT_TREE_H_

#include <cstddef>
#include <ctime>
#include <memory>
#include <string>

#include "tool/platform.h"

namespace d88unpack {

class OutputTree {
 public:
  // A file being created (OutputFile): written, then put at its name by
  // close(); destroyed unclosed, it leaves nothing.
  class File {
   public:
    virtual ~File() = default;
    virtual bool write(const BytePiece* pieces, size_t count) = 0;
    virtual bool setModificationTime(std::time_t moment) = 0;
    virtual OutputFile::Placed close() = 0;
  };

  // A directory of the tree (OutputDirectory). It stays usable while the
  // tree does, whatever becomes of the directories above it.
  class Directory {
   public:
    virtual ~Directory() = default;
    // The directory `name` inside this one (OutputDirectory::
    // openSubdirectory); null when none can be had.
    virtual std::unique_ptr<Directory> openSubdirectory(const std::string& name,
                                                        const FileIdentity& container,
                                                        bool keepExisting) const = 0;
    // Begins the file `name` in this directory (OutputFile::create); where
    // the result is kCreated, *file is the file being created, and null
    // otherwise.
    virtual OutputFile::Created create(const std::string& name, const FileIdentity& container,
                                       bool keepExisting, std::unique_ptr<File>* file) const = 0;
    virtual bool setModificationTime(std::time_t moment) = 0;
  };

  virtual ~OutputTree() = default;
  // The directory at `path`, made with the directories above it that are
  // missing (OutputDirectory::openPath), or the current directory where
  // `path` is empty; null when no directory can be had there.
  virtual std::unique_ptr<Directory> openPath(const std::string& path) = 0;
};

// The system's files, paths as the process's current directory names them.
class SystemOutputTree : public OutputTree {
 public:
  std::unique_ptr<Directory> openPath(const std::string& path) override;
};

}  // namespace d88unpack

#endif  // TOOL_OUTPUT_TREE_H_
