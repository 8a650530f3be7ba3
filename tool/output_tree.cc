/*
 * Implements the output tree on the system's files by wrapping OutputDirectory and OutputFile of
 * platform.h: openPath gives the first directory, and subdirectories and files are then opened
 * relative to the directory object they are asked of.
 */
#include "tool/output_tree.h"

namespace d88unpack {

namespace {

class SystemFile : public OutputTree::File {
 public:
  bool write(const BytePiece* pieces, size_t count) override { return file.write(pieces, count); }
  bool setModificationTime(std::time_t moment) override {
    return file.setModificationTime(moment);
  }
  OutputFile::Placed close() override { return file.close(); }

  OutputFile file;
};

class SystemDirectory : public OutputTree::Directory {
 public:
  std::unique_ptr<Directory> openSubdirectory(const std::string& name,
                                              const FileIdentity& container,
                                              bool keepExisting) const override {
    auto made = std::make_unique<SystemDirectory>();
    // The new object is filled in from this one's handle; on failure it is destroyed unopened and
    // the caller gets null.
    if (!made->directory.openSubdirectory(directory, name, container, keepExisting)) {
      return nullptr;
    }
    return made;
  }
  OutputFile::Created create(const std::string& name, const FileIdentity& container,
                             bool keepExisting,
                             std::unique_ptr<OutputTree::File>* file) const override {
    auto made = std::make_unique<SystemFile>();
    const OutputFile::Created created = made->file.create(directory, name, container, keepExisting);
    if (created == OutputFile::Created::kCreated) {
      *file = std::move(made);
    } else {
      // Clears what the caller's pointer may still hold, so a file from an earlier call is not
      // mistaken for this one.
      file->reset();
    }
    return created;
  }
  bool setModificationTime(std::time_t moment) override {
    return directory.setModificationTime(moment);
  }

  OutputDirectory directory;
};

}  // namespace

std::unique_ptr<OutputTree::Directory> SystemOutputTree::openPath(const std::string& path) {
  auto opened = std::make_unique<SystemDirectory>();
  // An empty path skips the platform call: a default-made OutputDirectory stands for the current
  // directory.
  if (!path.empty() && !opened->directory.openPath(path)) return nullptr;
  return opened;
}

}  // namespace d88unpack
