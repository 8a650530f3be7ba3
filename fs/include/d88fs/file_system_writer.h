// Writing files onto a disk's file system: a writer changes an image held
// in memory (held_image.h) as the machine's own system would, and the
// caller writes the image out when every change is made. A failed change
// leaves the image as it was.
#ifndef D88FS_FILE_SYSTEM_WRITER_H_
#define D88FS_FILE_SYSTEM_WRITER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "d88fs/entry.h"
#include "d88fs/held_image.h"

namespace d88fs {

// The kind a file takes on a disk BASIC's disk; FAT has no kinds.
enum class FileKind { kBinary, kAscii, kBasic };

// A file to write.
struct NewFile {
  std::string name;            // its name on the disk, as diskName() gives it
  std::vector<uint8_t> bytes;  // its contents, as they are stored
  FileKind kind = FileKind::kBinary;
  std::optional<uint16_t> load, exec;  // a Hu-BASIC binary's addresses
  StoredTime time;                     // its date and time, local
};

// What writing a file came to.
struct WriteOutcome {
  enum class Result {
    kWritten,    // a new entry
    kReplaced,   // the entry of the same name, replaced
    kKept,       // an entry of the same name, kept (keepExisting)
    kNoRoom,     // no room left: neededBytes, freeBytes say how much
    kNoEntry,    // the directory holds no free entry
    kTooLarge,   // larger than the system's size field holds: mostBytes
    kNoBoot,     // the system takes no boot program from here
    kNoDirectory,  // the directory named is not on the disk (or has none)
    kNameTaken,    // a directory has the file's name, or a file the directory's
  };
  Result result = Result::kWritten;
  int64_t neededBytes = 0;  // with kNoRoom: what the file takes on the disk
  int64_t freeBytes = 0;    // with kNoRoom: what is free, the replaced file's included
  int64_t mostBytes = 0;    // with kTooLarge: the largest the system holds
};

// What deleting an entry came to.
enum class Removal {
  kRemoved,   // deleted: a file, or a directory that held nothing
  kMissing,   // no entry at the path
  kNotEmpty,  // a directory that holds files or directories: kept
};

class FileSystemWriter {
 public:
  virtual ~FileSystemWriter() = default;

  // The name a host file named `hostName` (its bytes, no directory) takes
  // on the disk, in *name: upper-cased where the system has one case. False
  // when it does not fit (too long, a byte the system cannot hold, a
  // reserved name) unless `shorten` makes the system's usual short form of
  // it; false too when even that cannot be made.
  virtual bool diskName(const std::string& hostName, bool shorten, std::string* name) const = 0;

  // The line end of the machine's text files: "\r" (Hu-BASIC) or "\r\n".
  virtual const char* lineEnd() const { return "\r\n"; }

  // The files the directory holds, in its order, by the names diskName()
  // gives ("STEM.EXT"). On FAT its subdirectories too, each by its path
  // ("DIR", "DIR/STEM.EXT", as d88unpack -r lists them) and followed by
  // what it holds ("." and ".." left out): each directory walked once, down
  // to 16 levels below the root, as deep as d88unpack -r walks.
  virtual std::vector<std::string> names() const = 0;

  // Deletes the entry at `path` (a name of names()) as the system does: its
  // entry marked deleted, its clusters free. kMissing when there is none,
  // kNotEmpty for a directory that holds more than "." and ".."; the image
  // is then unchanged.
  virtual Removal remove(const std::string& path) = 0;

  // Writes `file` as the disk's boot program, replacing the one there:
  // kWritten, or kNoBoot (the default), kTooLarge or kNoRoom, the image then
  // unchanged. The name and kind of `file` are not looked at.
  virtual WriteOutcome writeBoot(const NewFile& file) {
    (void)file;
    WriteOutcome outcome;
    outcome.result = WriteOutcome::Result::kNoBoot;
    return outcome;
  }

  // Makes the directory `path` ("A" or "A/B", each part as diskName()
  // gives it) and every missing one on its way: kWritten, kKept (it is
  // there), or kNoDirectory (the default: the system has none), kNoEntry,
  // kNoRoom, the image then unchanged but for directories made on the way.
  virtual WriteOutcome makeDirectory(const std::string& path, const StoredTime& time) {
    (void)path;
    (void)time;
    WriteOutcome outcome;
    outcome.result = WriteOutcome::Result::kNoDirectory;
    return outcome;
  }

  // Writes `file` into the image (on FAT, a name "DIR/NAME" into that
  // subdirectory: kNoDirectory when it is missing), replacing the entry of the same name
  // unless `keepExisting`. Allocates from the first free cluster upward.
  // On any result but kWritten and kReplaced the image is unchanged.
  virtual WriteOutcome write(const NewFile& file, bool keepExisting) = 0;
};

// The writer of the file system named `system` (a name of file_systems.h:
// "fat", "hubasic", "n88") over `image`, which must outlive it; null when
// that system has no writer or `image` holds no layout of it that can be
// written (a system record missing, a boot sector without a parameter
// block).
std::unique_ptr<FileSystemWriter> openFileSystemWriter(const std::string& system,
                                                       HeldImage& image);

}  // namespace d88fs

#endif  // D88FS_FILE_SYSTEM_WRITER_H_
