// What the tool needs of the operating system, behind a few functions. Each
// system has one file that implements them (platform_posix.cc), chosen by the
// build; nothing else in the tool calls the system directly.
#ifndef TOOL_PLATFORM_H_
#define TOOL_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace d88unpack {

// Which file an open file is. Two names of one file (a hard link, another
// spelling of its path) give equal identities.
struct FileIdentity {
  bool known = false;
  uint64_t device = 0;
  uint64_t inode = 0;
};

// Prepares the process before anything is opened. A standard descriptor (0,
// 1 or 2) that the process was started without is opened on the null device,
// so that no file the run creates takes its number; descriptor 1 is opened
// for reading only there, so that the listing still fails to be delivered
// and the run reports it. A reader of the listing that goes away makes the
// writes fail instead of ending the process.
void prepareProcess();

// Opens the container at `path` for binary reading, without ever blocking
// (a FIFO with no writer opens at once), and stores the file's identity in
// *identity. Returns null when the file cannot be opened; otherwise the
// caller owns the stream.
std::FILE* openContainer(const char* path, FileIdentity* identity);

// `size` bytes of memory, all zero, with every page already present (one
// system call, rather than a fault for each page as it is first written).
// Null when the memory cannot be had. Freed with freeZeroedMemory(memory,
// size).
void* allocateZeroedMemory(size_t size);
void freeZeroedMemory(void* memory, size_t size);

// A file being created for one extracted entry, in the current directory.
// The destructor closes a file that is still open, ignoring failure.
class OutputFile {
 public:
  enum class Created { kCreated, kIsContainer, kFailed };

  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates a new regular file `name`. Whatever is at the name and is not a
  // directory (a file, a hard link to a file elsewhere, a symbolic link to
  // anything or to nothing, a FIFO, a socket, a device node) is removed first,
  // then the file is created exclusively: nothing that was there is opened,
  // written through or followed, and creating never blocks.
  // Returns kIsContainer, removing and creating nothing, when the name is the
  // file `container` itself; kFailed when no file could be created (a
  // directory at the name, no permission); kCreated otherwise.
  Created create(const std::string& name, const FileIdentity& container);

  // Bytes to be written, one after the other.
  struct Piece {
    const uint8_t* bytes;
    size_t size;
  };

  // Writes the `count` pieces, in order, at once; false when the system
  // could not write them all.
  bool write(const Piece* pieces, size_t count);

  // Sets the file's modification time to `moment`; false when it cannot be.
  bool setModificationTime(std::time_t moment);

  // Closes the file; false when closing reports a failure.
  bool close();

 private:
  int descriptor_ = -1;
};

}  // namespace d88unpack

#endif  // TOOL_PLATFORM_H_
