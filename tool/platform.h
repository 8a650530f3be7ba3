// What the tool needs of the operating system, behind a few functions. Each
// system has one file that implements them (platform_posix.cc,
// platform_windows.cc), chosen by the build; nothing else in the tool calls
// the system directly. Paths and names are UTF-8 on Windows, where they are
// handed to the system's wide-character calls, and bytes as they are on
// POSIX systems.
#ifndef TOOL_PLATFORM_H_
#define TOOL_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "d88fs/volume.h"

namespace d88unpack {

using d88fs::BytePiece;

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
// writes fail instead of ending the process. (Windows has no such
// descriptors to take: nothing to do there.)
void prepareProcess();

// From here on, memory the process frees is kept for its own next
// allocations rather than given back to the system: a run that frees a
// disk's worth of bytes and then takes as much again (d88pack's check,
// then the image it holds) writes to pages it has touched already, not to
// fresh ones that the system clears and maps one at a time. Nothing
// changes where the C library has no such setting (Windows).
void keepFreedMemory();

// Makes `stream` write bytes as they are: no line-end translation, which
// Windows applies to text streams. Nothing to do on POSIX systems.
void useBinaryOutput(std::FILE* stream);

// How a text file ends its lines on this system: "\n", or "\r\n" on
// Windows.
const char* textLineEnd();

// The NAME patterns of the command line in the encoding of the names they
// are matched against: UTF-8 when `listedInUtf8`, the stored Shift_JIS bytes
// otherwise. On POSIX systems the arguments are bytes in the terminal's
// encoding and are taken as they are; on Windows they arrive as UTF-8 and
// are converted to code page 932 unless `listedInUtf8` (a character that
// code page lacks then matches nothing).
std::vector<std::string> patternsAsListed(const std::vector<std::string>& arguments,
                                          bool listedInUtf8);

// Whether the system cannot hold `name` as a file name of its own, or takes
// it to mean something else: nothing on POSIX systems (beyond the rules of
// isSafeOutputName); on Windows the reserved device names (CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9, with or without an extension, in any case), the
// characters \ / : * ? " < > | and control characters, and a trailing dot or
// space.
bool systemRefusesName(const std::string& name);

// Whether the system refuses the byte `c` anywhere in a file name: '/' (and
// a zero byte) everywhere; on Windows also control characters and
// \ : * ? " < > |.
bool systemRefusesCharacter(char c);

// Opens the container at `path` for binary reading, without ever blocking
// (a FIFO with no writer opens at once), and stores the file's identity in
// *identity. Returns null when the file cannot be opened; otherwise the
// caller owns the stream.
std::FILE* openContainer(const char* path, FileIdentity* identity);

// The converter from code page 932 (the Shift_JIS of these disks) to UTF-8:
// the system's own (Windows), or a table made by the build from the C
// library's converter (POSIX: tool/cp932_table.h).
class Cp932Converter {
 public:
  // A converter not yet opened.
  Cp932Converter() = default;
  ~Cp932Converter();
  Cp932Converter(const Cp932Converter&) = delete;
  Cp932Converter& operator=(const Cp932Converter&) = delete;

  // Opens the converter; false when the system has none.
  bool open();
  bool isOpen() const { return handle_ != nullptr; }
  // Opens it at the first conversion, not before: a run that converts no
  // name loads no converter. A conversion that finds no converter fails.
  void openWhenNeeded() { whenNeeded_ = true; }

  // Appends to *utf8 the UTF-8 form of the `size` bytes at `bytes`, which
  // must form whole code page 932 characters. False, appending nothing, when
  // they do not or the converter is not open.
  bool toUtf8(const char* bytes, size_t size, std::string* utf8);

 private:
  void* handle_ = nullptr;
  bool whenNeeded_ = false;
};

// The reason the system gave for the call that failed last, as the C
// library words it in its own locale ("No space left on device").
std::string failureReason();

// Whether `stream` can be read by position: not a pipe, FIFO, socket or
// terminal.
bool isSeekable(std::FILE* stream);

// A stream that takes every write and keeps nothing (the null device),
// opened at the first call and kept open; nullptr where it cannot be.
std::FILE* discardingStream();

// Whether `stream` is a terminal (a console on Windows).
bool isTerminal(std::FILE* stream);

// How this process's terminals show text: whether they take UTF-8, and
// whether their user reads Japanese. POSIX: the locale's text, as
// localeTakesUtf8 and localeIsJapanese (terminal_language.h) judge it; no
// locale need be installed. Windows: a console whose output code page is
// 65001 takes UTF-8; its user reads Japanese where a locale variable says so
// or, where none is set, where the code page is 932.
struct TerminalLocale {
  bool utf8 = false;
  bool japanese = true;
};
TerminalLocale terminalLocale();

// The value of the environment variable `name` (UTF-8 on Windows); empty
// when it is not set.
std::string environmentVariable(const char* name);

// Whether the system takes two names that differ only in the case of their
// letters for one (Windows, macOS).
bool fileNamesIgnoreCase();

// The UTF-8 text `utf8` in code page 932, a character it lacks as "?", where
// the system shows names so (Windows, where the listing shows a long name
// without -u); false elsewhere.
bool toCodePage932(const std::string& utf8, std::string* text);

// Whether the names of files created are always given to the system
// converted to UTF-8 (so that it can hold them whatever its own code page),
// rather than as the run shows them.
bool fileNamesAreConverted();

// A directory that extracted files are created in. Names are looked up in
// the directory itself, whatever becomes of the path that named it.
class OutputDirectory {
 public:
  // The current directory.
  OutputDirectory();
  ~OutputDirectory();
  OutputDirectory(const OutputDirectory&) = delete;
  OutputDirectory& operator=(const OutputDirectory&) = delete;

  // Makes this the directory at `path`, creating it and the directories
  // above it that are missing. A symbolic link in the path is followed: the
  // user named it. False when no directory can be had there; this is then
  // the current directory again.
  bool openPath(const std::string& path);
  // Makes this the directory at `path` where one exists, creating nothing
  // (d88pack's output directory); false otherwise, and this is then the
  // current directory again.
  bool openExisting(const std::string& path);

  // Makes this the directory `name` inside `parent`, which the tool itself
  // names. A real directory there is used; anything else (a file, a symbolic
  // link, to a directory too) is removed and a directory created in its
  // place, never followed, unless `keepExisting` or it is the file
  // `container`. False when no directory can be had there.
  bool openSubdirectory(const OutputDirectory& parent, const std::string& name,
                        const FileIdentity& container, bool keepExisting);

  // Sets the directory's modification time to `moment` (not the current
  // directory's); false when it cannot be.
  bool setModificationTime(std::time_t moment);

 private:
  friend class OutputFile;
  void close();

  int descriptor_;    // POSIX: the open directory, or AT_FDCWD
  std::string path_;  // Windows: the directory's path, empty for the current
};

// A file being created for one extracted entry: written under a temporary
// name of its own in the same directory, and put in its place only when it
// is whole (close()), so that a file appears whole or not at all and what
// was at its name stays until then. The destructor removes a file that was
// not closed, and so does a SIGINT, SIGTERM or SIGHUP (prepareProcess).
class OutputFile {
 public:
  enum class Created { kCreated, kIsContainer, kExists, kFailed };

  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Begins the regular file `name` in `directory`: a new temporary file,
  // created exclusively, never following a link, never blocking.
  // Returns kIsContainer, creating nothing, when the name is the file
  // `container` itself; with `keepExisting`, kExists, creating nothing, when
  // anything at all is at the name; kFailed when no file can be made there
  // (a directory at the name, no permission); kCreated otherwise. Without
  // `keepExisting` the name may be looked at only when the file is put there
  // (POSIX: most names are free, and a look costs every file a system call),
  // so that close() may still find the container or a directory there.
  Created create(const OutputDirectory& directory, const std::string& name,
                 const FileIdentity& container, bool keepExisting);

  // Writes the `count` pieces, in order, at once; false when the system
  // could not write them all.
  bool write(const BytePiece* pieces, size_t count);

  // Sets the file's modification time to `moment`; false when it cannot be.
  bool setModificationTime(std::time_t moment);

  // Closes the file and puts it at its name: whatever is there and is not
  // a directory (a file, a hard link to a file elsewhere, a symbolic link to
  // anything or to nothing, a FIFO, a socket, a device node) is replaced in
  // one step, never written through or followed; with `keepExisting` only
  // where nothing is there, with no moment in which something could come
  // between. kPlaced when it is there; kIsContainer when the name is the
  // file `container` given to create(), which is left as it is; kFailed when
  // it cannot be put there (errno says why; EISDIR for a directory);
  // kExists, with `keepExisting`, when something came to the name after
  // create() looked (another run writing the same directory): it stays, as
  // it would have had it been there before. The temporary file is removed
  // unless the file was placed.
  enum class Placed { kPlaced, kIsContainer, kFailed, kExists };
  Placed close();

 private:
  // Removes the temporary file, if any.
  void discard();

  int descriptor_ = -1;
  bool keepExisting_ = false;
  FileIdentity container_;     // POSIX: the file never to be replaced
  int directory_ = -1;        // POSIX: the directory's descriptor
  std::string directoryPath_;  // Windows: the directory's path
  std::string name_;
  std::string temporary_;
};

}  // namespace d88unpack

#endif  // TOOL_PLATFORM_H_
