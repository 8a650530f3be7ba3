// The run: every selected entry listed, every plain file created.
#ifndef TOOL_EXTRACT_H_
#define TOOL_EXTRACT_H_

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "tool/entry_output.h"
#include "tool/options.h"
#include "tool/output_tree.h"
#include "tool/platform.h"

namespace d88unpack {

// Lists every entry and writes every plain file into the output directory
// under its 8.3 name as `fileNames` shows it, following its cluster chain
// (d88fs::Volume::fileBytes; with -a, as text where it is text:
// FileContent). The output directory is the current one, or the
// options' -d directory, created by start(); with -s, image NN's files go
// into its subdirectory "NN", made when its first file is; with -r each
// subdirectory becomes a directory of its name, made when it is listed or
// when something below it is first made. Whatever is at an
// output name and is not a directory is replaced by a new file, never
// written through (OutputFile::create); with -n it is left as it is and the
// entry reported. Damaged entries (an unsafe name, an output name that is
// the container `container` itself, a broken chain, records missing or
// holding a read error) are reported and the walk goes on; the last makes
// the run's status 2.
//
// The -d directory is made at the start, but under -m when the first file
// or directory goes into it, so that a container from which nothing is
// written leaves no directory. A file that cannot be created, written or
// closed, and a directory that cannot be made, end the run: the message is printed and entry() or
// start() returns false. Everything is made in `outputs`, whose paths are
// the options' and the entries'. `outputs`, `reporting` and `fileNames`
// stay owned by the caller.
class ExtractOutput : public EntryOutput {
 public:
  ExtractOutput(const Options& options, const FileIdentity& container, OutputTree& outputs,
                const Reporting& reporting, const Encoding& fileNames);

  bool start() override;
  bool beginImage(int32_t number, const d88fs::Volume& volume) override;
  bool entry(const d88fs::Volume& volume, const DirectoryEntry& entry) override;
  bool enterDirectory(const DirectoryEntry& entry) override;
  void leaveDirectory() override;
  void brokenDirectory(const DirectoryEntry& entry) override;
  // A file or directory was written from records that are missing or hold
  // a read error.
  bool foundDamage() const override { return damaged_; }

 private:
  // A subdirectory that the walk is in (-r).
  struct Level {
    std::string fileName;  // as given to the system
    std::string path;      // as messages show it
    bool unsafe = false;   // its name, or one above it, is refused
    std::unique_ptr<OutputTree::Directory> made;
    // The entry's time, given to the directory once its contents are
    // written.
    std::optional<std::time_t> time;
  };

  // The directory that the entries the walk is at go into, made with the
  // levels above it where they are not yet; null after reporting that one
  // cannot be made.
  const OutputTree::Directory* currentDirectory();
  // Reports that the directory `path` (as shown, below the image's
  // directory) cannot be made.
  void reportDirectoryFailure(const std::string& path) const;
  // `path` as the user names it: below the -d directory, if any.
  std::string belowOutputDirectory(const std::string& path) const;
  // The path of the file or directory `path` (as shown, below the image's
  // directory) as the user names it: below -d and -s's "NN".
  std::string outputPath(const std::string& path) const;
  // "NN", the name of the current image's directory under -s.
  std::string imageDirectoryName() const;
  // Opens the -d directory, making it where missing, once; false after
  // reporting that it cannot be made.
  bool openOutputDirectory();
  // The directory this image's files go into; null after reporting that it
  // cannot be made.
  const OutputTree::Directory* imageDirectory();
  bool extractFile(const OutputTree::Directory& directory, const d88fs::Volume& volume,
                   const DirectoryEntry& entry, const std::string& name);
  // Where the system takes names that differ only in case for one: the N
  // under which `fileName` is written in the directory of `entry` so that
  // it merges with no file of another name this run wrote there (NAME~N.EXT,
  // N from 2, skipping names in use), 0 for its own name; the same name
  // again gets the same N, and replaces its file. Elsewhere always 0.
  int distinctNumber(const DirectoryEntry& entry, const std::string& fileName);
  // Reports `damage` of `entry`'s bytes, where there is any, in the message
  // and in *report.
  void reportDamage(const DirectoryEntry& entry, const RecordDamage& damage, EntryReport* report);

  const Options& options_;
  const FileIdentity container_;
  OutputTree& outputs_;
  const Reporting& reporting_;
  const Encoding& fileNames_;
  // The output directory, once opened.
  std::unique_ptr<OutputTree::Directory> output_;
  int32_t image_ = 0;
  // The "NN" directory of the current image under -s, once it is made.
  std::unique_ptr<OutputTree::Directory> split_;
  std::vector<Level> levels_;
  // The names written in each directory (by image and path), where the
  // system ignores their case: each name's N, and the names in use with
  // their letters in lower case.
  struct WrittenNames {
    std::map<std::string, int> numberOf;
    std::set<std::string> inUse;
  };
  std::map<std::string, WrittenNames> written_;
  // The directory that entry() made for the directory entry it was handed
  // last, and that entry's path: the walk enters it next, unless it does
  // not walk it.
  std::unique_ptr<OutputTree::Directory> lastMade_;
  std::string lastMadePath_;
  bool damaged_ = false;
};

}  // namespace d88unpack

#endif  // TOOL_EXTRACT_H_
