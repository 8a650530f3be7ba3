#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "tool/platform.h"
#include "tool/terminal_language.h"

#include "d88/d88_reader.h"
#include "tool/cp932_table.h"

namespace d88unpack {

namespace {

bool sameFile(const struct stat& info, const FileIdentity& identity) {
  return identity.known && static_cast<uint64_t>(info.st_dev) == identity.device &&
         static_cast<uint64_t>(info.st_ino) == identity.inode;
}

int createExclusively(int directory, const std::string& name) {
  // O_EXCL never opens what exists, O_NOFOLLOW never follows a link that
  // appears in between, and O_NONBLOCK keeps even that case from waiting.
  return ::openat(directory, name.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                  0666);
}

#ifdef O_PATH
// A directory opened to look names up in needs no permission to read it.
constexpr int kDirectoryLookup = O_PATH;
#else
constexpr int kDirectoryLookup = O_RDONLY;
#endif

// Removes the temporary file being written on SIGINT, SIGTERM and SIGHUP.
void installSignalCleanup();

int openDirectory(int parent, const std::string& name, int follow) {
  return ::openat(parent, name.c_str(), kDirectoryLookup | O_DIRECTORY | O_CLOEXEC | follow);
}

}  // namespace

void prepareProcess() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number, which is this one.
    const int flags = descriptor == 2 ? O_WRONLY : O_RDONLY;
    ::open("/dev/null", flags);
  }
  // Without TZ the C library reads the zone from /etc/localtime, and looks
  // at that file again at every conversion of a local time (each file's
  // time); named in TZ, the same file is read once.
  if (getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 0);
  signal(SIGPIPE, SIG_IGN);
  // A file larger than the limit is a write that fails, not an end.
  signal(SIGXFSZ, SIG_IGN);
  installSignalCleanup();
}

void keepFreedMemory() {
#ifdef __GLIBC__
  // Blocks up to 32 MiB (the most the setting takes) come from the heap,
  // and the heap is not shrunk until 64 MiB lie free at its top.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

void useBinaryOutput(std::FILE*) {}

const char* textLineEnd() { return "\n"; }

std::vector<std::string> patternsAsListed(const std::vector<std::string>& arguments, bool) {
  return arguments;
}

bool systemRefusesName(const std::string&) { return false; }

bool systemRefusesCharacter(char c) { return c == '/' || c == '\0'; }

std::string failureReason() { return std::strerror(errno); }

bool isSeekable(std::FILE* stream) {
  struct stat info;
  return fstat(fileno(stream), &info) == 0 && !S_ISFIFO(info.st_mode) &&
         !S_ISSOCK(info.st_mode) && !S_ISCHR(info.st_mode);
}

bool fileNamesIgnoreCase() {
#ifdef __APPLE__
  return true;
#else
  return false;
#endif
}

bool toCodePage932(const std::string&, std::string*) { return false; }

bool isTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

std::FILE* discardingStream() {
  static std::FILE* const stream = std::fopen("/dev/null", "wb");
  return stream;
}

TerminalLocale terminalLocale() {
  TerminalLocale locale;
  locale.utf8 = localeTakesUtf8(environmentVariable("LC_ALL"), environmentVariable("LC_CTYPE"),
                                environmentVariable("LANG"));
  locale.japanese = localeIsJapanese(environmentVariable("LC_ALL"),
                                     environmentVariable("LC_MESSAGES"),
                                     environmentVariable("LANG"));
  return locale;
}

std::string environmentVariable(const char* name) {
  const char* const value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::FILE* openContainer(const char* path, FileIdentity* identity) {
  const int descriptor =
      ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat info;
  const int flags = fcntl(descriptor, F_GETFL);
  if (fstat(descriptor, &info) != 0 || flags == -1 ||
      fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    ::close(descriptor);
    return nullptr;
  }
  std::FILE* const stream = fdopen(descriptor, "rb");
  if (stream == nullptr) {
    ::close(descriptor);
    return nullptr;
  }
  identity->known = true;
  identity->device = static_cast<uint64_t>(info.st_dev);
  identity->inode = static_cast<uint64_t>(info.st_ino);
  return stream;
}

bool Cp932Converter::open() {
  // The table the build made from the C library's converter; handle_ only
  // marks the converter as open.
  if (handle_ == nullptr && cp932TableKnown()) handle_ = this;
  return handle_ != nullptr;
}

Cp932Converter::~Cp932Converter() = default;

bool Cp932Converter::toUtf8(const char* bytes, size_t size, std::string* utf8) {
  if (handle_ == nullptr && whenNeeded_) {
    whenNeeded_ = false;  // tried once
    open();
  }
  return handle_ != nullptr && cp932ToUtf8(bytes, size, utf8);
}

// The bytes of a name are a name to POSIX systems, whatever they encode.
bool fileNamesAreConverted() { return false; }

OutputDirectory::OutputDirectory() : descriptor_(AT_FDCWD) {}

OutputDirectory::~OutputDirectory() { close(); }

void OutputDirectory::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = AT_FDCWD;
}

bool OutputDirectory::openPath(const std::string& path) {
  close();
  // Each directory from the top down, those that exist already included.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0777);
  }
  ::mkdir(path.c_str(), 0777);
  descriptor_ = openDirectory(AT_FDCWD, path, 0);
  if (descriptor_ >= 0) return true;
  descriptor_ = AT_FDCWD;
  return false;
}

bool OutputDirectory::openExisting(const std::string& path) {
  close();
  descriptor_ = openDirectory(AT_FDCWD, path, 0);
  if (descriptor_ >= 0) return true;
  descriptor_ = AT_FDCWD;
  return false;
}

bool OutputDirectory::openSubdirectory(const OutputDirectory& parent,
                                       const std::string& name,
                                       const FileIdentity& container,
                                       bool keepExisting) {
  close();
  struct stat info;
  if (fstatat(parent.descriptor_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISDIR(info.st_mode)) {
      if (keepExisting || sameFile(info, container)) {
        errno = EEXIST;
        return false;
      }
      if (unlinkat(parent.descriptor_, name.c_str(), 0) != 0) return false;
    }
  } else if (errno != ENOENT) {
    return false;
  }
  mkdirat(parent.descriptor_, name.c_str(), 0777);
  // O_NOFOLLOW: a link put there in between is not followed either.
  descriptor_ = openDirectory(parent.descriptor_, name, O_NOFOLLOW);
  if (descriptor_ >= 0) return true;
  descriptor_ = AT_FDCWD;
  return false;
}

namespace {

// The temporary file being written, for the signal handler to remove: its
// directory and its name. Set before the file is created, cleared once it
// is at its name or removed.
volatile sig_atomic_t gPendingDirectory = AT_FDCWD;
char gPendingName[64] = "";
// While a whole file is being put at its name (gFinalName), a signal puts
// it there rather than removing it.
volatile sig_atomic_t gPlacing = 0;
const char* volatile gFinalName = nullptr;

void removePending(int signal) {
  if (gPendingName[0] != '\0') {
    if (gPlacing && gFinalName != nullptr) {
      renameat(gPendingDirectory, gPendingName, gPendingDirectory, gFinalName);
    } else {
      unlinkat(gPendingDirectory, gPendingName, 0);
    }
  }
  // The usual end of the signal, with its status.
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// A container seen in place that is cut short while the run reads it
// leaves pages that fault: they read as zeros from then on, as bytes past
// the end of a container do. Any other SIGBUS ends the run as usual, its
// temporary file removed.
void coverOrEnd(int signal, siginfo_t* info, void*) {
  if (info != nullptr && d88::coverUnreadablePage(info->si_addr)) return;
  removePending(signal);
}

void installSignalCleanup() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    action.sa_handler = removePending;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
  struct sigaction action {};
  action.sa_sigaction = coverOrEnd;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, nullptr);
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) unlinkat(directory_, temporary_.c_str(), 0);
  temporary_.clear();
  gPendingName[0] = '\0';
}

OutputFile::Created OutputFile::create(const OutputDirectory& directory,
                                       const std::string& name,
                                       const FileIdentity& container,
                                       bool keepExisting) {
  const int at = directory.descriptor_;
  if (keepExisting) {
    // Nothing is written where something is: the look comes first.
    struct stat info;
    if (fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return Created::kExists;
    if (errno != ENOENT) return Created::kFailed;
  }
  directory_ = at;
  name_ = name;
  keepExisting_ = keepExisting;
  container_ = container;
  static unsigned counter = 0;
  static const std::string prefix = ".d88unpack-" + std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = prefix + std::to_string(++counter);
    // Known to the handler before it exists, so that a signal cannot leave
    // it behind.
    gPendingDirectory = at;
    std::snprintf(gPendingName, sizeof gPendingName, "%s", temporary.c_str());
    descriptor_ = createExclusively(at, temporary);
    if (descriptor_ >= 0) {
      temporary_ = temporary;
      return Created::kCreated;
    }
    gPendingName[0] = '\0';
    if (errno != EEXIST) return Created::kFailed;
  }
  return Created::kFailed;
}

bool OutputFile::write(const BytePiece* pieces, size_t count) {
  // One gathering write, repeated from where it stopped if it writes less.
  std::vector<iovec> vectors;
  vectors.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (pieces[i].size > 0) {
      vectors.push_back({const_cast<uint8_t*>(pieces[i].bytes), pieces[i].size});
    }
  }
  size_t next = 0;
  while (next < vectors.size()) {
    const int batch =
        static_cast<int>(std::min<size_t>(vectors.size() - next, IOV_MAX));
    const ssize_t written = writev(descriptor_, vectors.data() + next, batch);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // Step over what was written: whole pieces, then part of one.
    size_t left = static_cast<size_t>(written);
    while (left > 0 && left >= vectors[next].iov_len) left -= vectors[next++].iov_len;
    if (left > 0) {
      vectors[next].iov_base = static_cast<uint8_t*>(vectors[next].iov_base) + left;
      vectors[next].iov_len -= left;
    }
  }
  return true;
}

namespace {

// Sets the modification time of the open file or directory `descriptor`.
bool setTime(int descriptor, std::time_t moment) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the access time stays
  times[1].tv_sec = moment;
  times[1].tv_nsec = 0;
  return futimens(descriptor, times) == 0;
}

}  // namespace

bool OutputDirectory::setModificationTime(std::time_t moment) {
  if (descriptor_ < 0) return false;
  // The directory is held to look names up in, which sets no time: it is
  // opened once more to set it.
  const int opened = ::openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return false;
  const bool set = setTime(opened, moment);
  ::close(opened);
  return set;
}

bool OutputFile::setModificationTime(std::time_t moment) { return setTime(descriptor_, moment); }

namespace {

// Renames `from` to `to` in `directory` only where nothing is at `to`: 0, or
// -1 with errno EEXIST where something is, or another errno where the file
// system cannot say (it then has no such rename).
int renameWhereFree(int directory, const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  return renameat2(directory, from, directory, to, RENAME_NOREPLACE);
#else
  (void)directory;
  (void)from;
  (void)to;
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

OutputFile::Placed OutputFile::close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  Placed placed = ::close(descriptor) == 0 ? Placed::kPlaced : Placed::kFailed;
  if (placed == Placed::kPlaced && keepExisting_) {
    // A link fails where anything is at the name: nothing is replaced.
    if (linkat(directory_, temporary_.c_str(), directory_, name_.c_str(), 0) != 0) {
      placed = errno == EEXIST ? Placed::kExists : Placed::kFailed;
    }
  } else if (placed == Placed::kPlaced &&
             renameWhereFree(directory_, temporary_.c_str(), name_.c_str()) == 0) {
    // Most names are free: the file is there, and nothing was looked at.
    temporary_.clear();
  } else if (placed == Placed::kPlaced) {
    struct stat info;
    if (fstatat(directory_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      if (sameFile(info, container_)) {
        placed = Placed::kIsContainer;
      } else if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;  // the reason a failure is reported with
        placed = Placed::kFailed;
      } else {
        // What is at the name goes first and the whole file takes its
        // place: renaming over a file makes some file systems (ext4) write
        // the new one's data out at once, which would cost every replaced
        // file a wait. A signal in between puts the file there still.
        gFinalName = name_.c_str();
        gPlacing = 1;
        unlinkat(directory_, name_.c_str(), 0);
      }
    } else if (errno != ENOENT) {
      placed = Placed::kFailed;
    }
    if (placed == Placed::kPlaced) {
      if (renameat(directory_, temporary_.c_str(), directory_, name_.c_str()) == 0) {
        temporary_.clear();
      } else {
        placed = Placed::kFailed;
      }
    }
    gPlacing = 0;
    gFinalName = nullptr;
  }
  const int error = errno;
  discard();
  errno = error;
  return placed;
}

}  // namespace d88unpack
