// The platform functions on Windows. Every path and name is UTF-8 inside the
// tool and goes to the system's wide-character calls, so that names hold the
// same characters on a Windows of any code page.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <csignal>
#include <cwchar>
#include <cstring>

#include "tool/platform.h"
#include "tool/terminal_language.h"

namespace d88unpack {

namespace {

// An explicit length is passed, so the result carries no terminating null. The empty string is
// answered first because the system call rejects a length of 0. With no flags set, malformed UTF-8
// is not reported as an error here.
std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                       nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0],
                        size);
  }
  return wide;
}

// Appends the characters of `wide` in `codePage` to *out; false when the
// code page lacks one of them.
bool narrowInto(const std::wstring& wide, UINT codePage, std::string* out) {
  // The conversion call fails on a length of 0, which would read as a missing character below.
  if (wide.empty()) return true;
  BOOL lossy = FALSE;
  // The system call fails for CP_UTF8 when it is handed a flag to fill in, so the flag goes only
  // to other code pages.
  const BOOL* const lossyFlag = codePage == CP_UTF8 ? nullptr : &lossy;
  const int size = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, const_cast<BOOL*>(lossyFlag));
  // Up to here *out is untouched, so a caller that gets false still has its old text.
  if (size <= 0 || lossy) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &bytes[0], size,
                      nullptr, nullptr);
  out->append(bytes);
  return true;
}

// The volume serial number and the file index together tell one file from another, whatever path
// or hard link led to it. On failure *identity is left as it was.
bool identityOf(HANDLE handle, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return false;
  identity->known = true;
  identity->device = information.dwVolumeSerialNumber;
  // The high half is widened before the shift, or its bits would be lost in 32-bit arithmetic.
  // High 1 and low 2 give 0x100000002.
  identity->inode =
      static_cast<uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
  return true;
}

// Whether the thing at `path` (a link itself, not what it leads to) is the
// file `container`.
bool isContainer(const std::wstring& path, const FileIdentity& container) {
  if (!container.known) return false;
  // Access 0 asks for no right to read or write, which is enough to query the identity. Backup
  // semantics let a directory be opened too, and the reparse flag opens a link itself.
  const HANDLE handle = CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FileIdentity identity;
  const bool same = identityOf(handle, &identity) && identity.device == container.device &&
                    identity.inode == container.inode;
  CloseHandle(handle);
  return same;
}

// Junctions and symbolic links to directories carry the directory attribute as well; the reparse
// attribute is what tells them apart.
bool isRealDirectory(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Removes what is at `path` and is not a real directory: a file, or a link
// (to a directory too), never what a link leads to.
bool removeNonDirectory(const std::wstring& path, DWORD attributes) {
  // DeleteFileW refuses anything with the directory attribute, a link to a directory included.
  // RemoveDirectoryW would also take away an empty real directory, so callers test
  // isRealDirectory() first.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(path.c_str()) != 0;
  // DeleteFileW fails on a read-only file, so that attribute has to go first.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  return DeleteFileW(path.c_str()) != 0;
}

// Returns a C library descriptor, or -1. The share mode of 0 keeps the file from being opened
// elsewhere until it is closed.
int createExclusively(const std::wstring& path) {
  // CREATE_NEW never opens what exists; FILE_FLAG_OPEN_REPARSE_POINT makes
  // a link at the name exist as itself, never as what it leads to.
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  // On success the descriptor owns the handle and _close() ends both; only when the wrapping fails
  // must the handle be closed here.
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY);
  if (descriptor < 0) CloseHandle(handle);
  return descriptor;
}

// Reads the thread's last error, so it has to be asked before another system call replaces it.
bool alreadyExists() {
  const DWORD error = GetLastError();
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// Removes the temporary file being written, then ends as the signal does.
void removePending(int signal);

}  // namespace

// A signal's default end runs no destructors, so OutputFile could not remove its temporary file;
// the handler does it instead.
void prepareProcess() {
  for (const int signal : {SIGINT, SIGTERM}) ::signal(signal, removePending);
}

void keepFreedMemory() {}

// In text mode the C library writes each byte 0x0A as 0x0D 0x0A, which would alter binary data.
void useBinaryOutput(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

// On a stream set by useBinaryOutput() nothing adds the carriage return, so the line end holds
// both characters.
const char* textLineEnd() { return "\r\n"; }

// Gives one pattern for each argument, in the same order, in the encoding the names are listed in.
std::vector<std::string> patternsAsListed(const std::vector<std::string>& arguments,
                                          bool listedInUtf8) {
  if (listedInUtf8) return arguments;
  std::vector<std::string> patterns;
  for (const std::string& argument : arguments) {
    std::string pattern;
    // A character that code page 932 lacks can match no stored name.
    if (!narrowInto(widen(argument), 932, &pattern)) pattern = std::string(1, '\0');
    patterns.push_back(pattern);
  }
  return patterns;
}

// The cast matters where char is signed: the UTF-8 byte 0xE3 would be -29, below 0x20, and names
// beyond ASCII would be refused.
bool systemRefusesCharacter(char c) {
  return static_cast<unsigned char>(c) < 0x20 || std::string("\\/:*?\"<>|").find(c) !=
                                                     std::string::npos;
}

// Expects a single name, not a path, since separators are refused. An empty name is not refused
// here.
bool systemRefusesName(const std::string& name) {
  for (const char c : name) {
    if (systemRefusesCharacter(c)) return true;
  }
  // Windows drops dots and spaces at the end of a name, so "a." would end up as "a".
  if (!name.empty() && (name.back() == '.' || name.back() == ' ')) return true;
  // A device name stays reserved with an extension: "con.txt" gives the base "CON" and is refused.
  // Without a dot the whole name is the base.
  std::string base = name.substr(0, name.find('.'));
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const char* reserved : {"CON", "PRN", "AUX", "NUL"}) {
    if (base == reserved) return true;
  }
  // "COM1" to "COM9" and "LPT1" to "LPT9" are refused, while "COM0" and the five characters of
  // "COM10" pass.
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

// The identity is taken from the very handle that is read, so it belongs to this file even if the
// path is later given to another. Returns nullptr on failure; otherwise the stream owns descriptor
// and handle.
std::FILE* openContainer(const char* path, FileIdentity* identity) {
  const HANDLE handle =
      CreateFileW(widen(path).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  if (!identityOf(handle, identity)) {
    CloseHandle(handle);
    return nullptr;
  }
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* const stream = _fdopen(descriptor, "rb");
  // The descriptor owns the handle by now, so closing it releases both.
  if (stream == nullptr) _close(descriptor);
  return stream;
}

Cp932Converter::~Cp932Converter() = default;

bool Cp932Converter::open() {
  // The system's own table; handle_ only marks the converter as open.
  if (IsValidCodePage(932) == 0) return false;
  handle_ = this;
  return true;
}

// Appends to *utf8, and only when all bytes convert. Bytes 0x82 0xA0 become U+3042 and then the
// three bytes 0xE3 0x81 0x82.
bool Cp932Converter::toUtf8(const char* bytes, size_t size, std::string* utf8) {
  // No bytes are a success on an open converter, with nothing appended; on one that is not open
  // the answer is false.
  if (handle_ == nullptr || size == 0) return handle_ != nullptr;
  // MB_ERR_INVALID_CHARS makes a byte sequence the code page does not define fail instead of
  // turning into a substitute character.
  const int length = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes,
                                         static_cast<int>(size), nullptr, 0);
  if (length <= 0) return false;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(size), &wide[0],
                      length);
  return narrowInto(wide, CP_UTF8, utf8);
}

// Names are always converted to UTF-8 and created as UTF-16, whatever the
// system's own code page.
bool fileNamesAreConverted() { return true; }

// To be called right after the failure, since both errno and the last error are overwritten by
// later calls.
std::string failureReason() {
  // The C library's words for the system's error, or for its own.
  int error = errno;
  switch (GetLastError()) {
    // No system error is set, so errno stands. OutputFile::close() relies on this to report
    // EISDIR.
    case ERROR_SUCCESS:
      break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      error = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      error = EACCES;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      error = EEXIST;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      error = ENOSPC;
      break;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      error = EPIPE;
      break;
    default:
      error = EIO;
      break;
  }
  return std::strerror(error);
}

// Pipes and consoles have other file types and count as not seekable.
bool isSeekable(std::FILE* stream) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  return GetFileType(handle) == FILE_TYPE_DISK;
}

bool fileNamesIgnoreCase() { return true; }

// Unlike narrowInto(), this replaces *text instead of appending, and does not fail on a character
// the code page lacks. Empty input gives false and leaves *text alone.
bool toCodePage932(const std::string& utf8, std::string* text) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) return false;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
  const int size = WideCharToMultiByte(932, 0, wide.data(), length, nullptr, 0, "?", nullptr);
  if (size <= 0) return false;
  text->assign(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(932, 0, wide.data(), length, &(*text)[0], size, "?", nullptr);
  return true;
}

bool isTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

// An unset variable and one that does not convert both come back as "", so callers cannot tell
// them from an empty one.
std::string environmentVariable(const char* name) {
  const wchar_t* const value = _wgetenv(widen(name).c_str());
  std::string utf8;
  if (value == nullptr || !narrowInto(value, CP_UTF8, &utf8)) return "";
  return utf8;
}

// Opened at the first call and shared by later ones, so a caller must not close it. If the opening
// failed, nullptr is returned each time.
std::FILE* discardingStream() {
  static std::FILE* const stream = std::fopen("NUL", "wb");
  return stream;
}

TerminalLocale terminalLocale() {
  TerminalLocale locale;
  const UINT page = GetConsoleOutputCP();
  locale.utf8 = page == CP_UTF8;
  const std::string lcAll = environmentVariable("LC_ALL");
  const std::string lcMessages = environmentVariable("LC_MESSAGES");
  const std::string lang = environmentVariable("LANG");
  // The console's code page decides only when none of the three variables has a value; with LANG
  // set, even a console on page 932 follows localeIsJapanese().
  locale.japanese = lcAll.empty() && lcMessages.empty() && lang.empty()
                        ? page == 932
                        : localeIsJapanese(lcAll, lcMessages, lang);
  return locale;
}

// Here a directory is held by its path alone: descriptor_ stays -1, and an empty path_ means none
// is open.
OutputDirectory::OutputDirectory() : descriptor_(-1) {}

OutputDirectory::~OutputDirectory() { close(); }

void OutputDirectory::close() { path_.clear(); }

bool OutputDirectory::openPath(const std::string& path) {
  close();
  // Each directory from the top down, those that exist already included.
  for (size_t separator = path.find_first_of("/\\", 1); separator != std::string::npos;
       separator = path.find_first_of("/\\", separator + 1)) {
    CreateDirectoryW(widen(path.substr(0, separator)).c_str(), nullptr);
  }
  // The result is ignored because creation also fails for a directory that exists; the attributes
  // read next decide. A link to a directory is accepted here, unlike in openSubdirectory().
  CreateDirectoryW(widen(path).c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  path_ = path;
  return true;
}

// Creates nothing, and after a failure no directory is open, not even the earlier one.
bool OutputDirectory::openExisting(const std::string& path) {
  close();
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  path_ = path;
  return true;
}

// Accepts only a real directory at the name, so that output does not pass through a link to
// another place. A file or link in the way is removed, unless keepExisting is set or it is the
// container.
bool OutputDirectory::openSubdirectory(const OutputDirectory& parent, const std::string& name,
                                       const FileIdentity& container, bool keepExisting) {
  // This clears path_ before parent.path_ is read, so `parent` must be another object.
  close();
  const std::string path = parent.path_.empty() ? name : parent.path_ + "\\" + name;
  const std::wstring wide = widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !isRealDirectory(attributes)) {
    if (keepExisting || isContainer(wide, container) ||
        !removeNonDirectory(wide, attributes)) {
      return false;
    }
  }
  CreateDirectoryW(wide.c_str(), nullptr);
  // Looked at again after the creation, which may have failed or found something new at the name.
  if (!isRealDirectory(GetFileAttributesW(wide.c_str()))) return false;
  path_ = path;
  return true;
}

namespace {

// The temporary file being written, for the signal handler to remove.
wchar_t gPendingPath[MAX_PATH + 64] = L"";

// Works from a fixed array, so no path has to be built or memory allocated while the signal is
// handled.
void removePending(int signal) {
  if (gPendingPath[0] != L'\0') DeleteFileW(gPendingPath);
  // The usual end of the signal, with its status.
  ::signal(signal, SIG_DFL);
  raise(signal);
}

std::wstring pathIn(const std::string& directory, const std::string& name) {
  return widen(directory.empty() ? name : directory + "\\" + name);
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

// Can be called repeatedly. The descriptor is closed before the deletion, because the file was
// opened without sharing. After a successful close() temporary_ is empty and nothing is deleted.
void OutputFile::discard() {
  if (descriptor_ >= 0) _close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) DeleteFileW(pathIn(directoryPath_, temporary_).c_str());
  temporary_.clear();
  gPendingPath[0] = L'\0';
}

// The data goes to a temporary name in the same directory, and the final name is filled only by
// close(). An unfinished file therefore never appears under `name`.
OutputFile::Created OutputFile::create(const OutputDirectory& directory,
                                       const std::string& name,
                                       const FileIdentity& container, bool keepExisting) {
  const std::wstring path = pathIn(directory.path_, name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (keepExisting) return Created::kExists;
    if (isContainer(path, container)) return Created::kIsContainer;
    // A directory at the name fails the file when it is put there, as on
    // POSIX systems, where the name is looked at only then.
  }
  directoryPath_ = directory.path_;
  name_ = name;
  keepExisting_ = keepExisting;
  // The counter separates files of this process and the process id separates processes: process
  // 1234 starts with ".d88unpack-1234-1". A name already taken leads to the next number, up to 100
  // tries.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = ".d88unpack-" + std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(++counter);
    const std::wstring wide = pathIn(directoryPath_, temporary);
    // Noted before the file exists, so a signal just after the creation still finds it. The array
    // has MAX_PATH + 64 places, and the bound leaves room for the terminating null; a longer path
    // is not noted.
    if (wide.size() < MAX_PATH + 63) wcscpy(gPendingPath, wide.c_str());
    descriptor_ = createExclusively(wide);
    if (descriptor_ >= 0) {
      temporary_ = temporary;
      return Created::kCreated;
    }
    // The name may belong to another file, which the signal handler must not remove.
    gPendingPath[0] = L'\0';
    if (!alreadyExists()) return Created::kFailed;
  }
  return Created::kFailed;
}

// Writes through the handle, past the C library, so no line end is translated. After false, part
// of the data may already be in the file.
bool OutputFile::write(const BytePiece* pieces, size_t count) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_));
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* bytes = pieces[i].bytes;
    size_t left = pieces[i].size;
    while (left > 0) {
      // WriteFile takes a 32-bit count, so large pieces go in steps of at most 1 GiB: 2.5 GiB
      // takes 1, 1 and 0.5. A write of 0 bytes counts as failure, or the loop could run forever.
      const DWORD chunk = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
      DWORD written = 0;
      if (!WriteFile(handle, bytes, chunk, &written, nullptr) || written == 0) return false;
      bytes += written;
      left -= written;
    }
  }
  return true;
}

namespace {

// `moment` as a FILETIME, which counts 100 ns from 1601-01-01 UTC.
FILETIME fileTime(std::time_t moment) {
  // Seconds from 1601 to 1970 are added before scaling to ticks. Moment 0 gives
  // 116444736000000000, or 0x019DB1DED53E8000, split into 0x019DB1DE and 0xD53E8000.
  const int64_t ticks = (static_cast<int64_t>(moment) + 11644473600LL) * 10000000LL;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
  time.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return time;
}

}  // namespace

// Adding or renaming entries changes a directory's time, so this belongs after its files are in
// place.
bool OutputDirectory::setModificationTime(std::time_t moment) {
  if (path_.empty()) return false;
  // A directory opens only with backup semantics.
  const HANDLE handle = CreateFileW(widen(path_).c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const FILETIME time = fileTime(moment);
  const bool set = SetFileTime(handle, nullptr, nullptr, &time) != 0;
  CloseHandle(handle);
  return set;
}

// Needs the open descriptor, so it goes between create() and close(). The move in close() keeps
// the time.
bool OutputFile::setModificationTime(std::time_t moment) {
  const FILETIME time = fileTime(moment);
  return SetFileTime(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_)), nullptr, nullptr,
                     &time) != 0;
}

// Moves the finished temporary file to its final name. Whatever the outcome, the object ends up
// holding neither a descriptor nor a temporary file.
OutputFile::Placed OutputFile::close() {
  const int descriptor = descriptor_;
  // Given up first, so that discard() does not close the descriptor a second time.
  descriptor_ = -1;
  // A failed close can mean lost data, so the file is then not placed and discard() removes it.
  bool placed = _close(descriptor) == 0;
  bool exists = false;
  if (placed) {
    const std::wstring from = pathIn(directoryPath_, temporary_);
    const std::wstring to = pathIn(directoryPath_, name_);
    if (keepExisting_) {
      // Without MOVEFILE_REPLACE_EXISTING the move fails where anything is.
      placed = MoveFileExW(from.c_str(), to.c_str(), 0) != 0;
      exists = !placed && (GetLastError() == ERROR_ALREADY_EXISTS ||
                           GetLastError() == ERROR_FILE_EXISTS);
    } else {
      placed = MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
      // A read-only file or a link at the name is taken away first.
      const DWORD attributes = GetFileAttributesW(to.c_str());
      if (!placed && attributes != INVALID_FILE_ATTRIBUTES && !isRealDirectory(attributes) &&
          removeNonDirectory(to, attributes)) {
        // The name was just cleared, so this move replaces nothing; if something new has appeared
        // there, it fails.
        placed = MoveFileExW(from.c_str(), to.c_str(), 0) != 0;
      } else if (!placed && attributes != INVALID_FILE_ATTRIBUTES && isRealDirectory(attributes)) {
        // A directory at the name: the reason a failure is reported with.
        SetLastError(ERROR_SUCCESS);
        // With the system error cleared, failureReason() falls back to this value.
        errno = EISDIR;
      }
    }
    // The temporary name is gone after the move, so discard() must have nothing to delete.
    if (placed) temporary_.clear();
  }
  // The calls in discard() can change the last error, which failureReason() reads after this
  // returns.
  const DWORD error = GetLastError();
  discard();
  SetLastError(error);
  // The container was found at create(): only a failure is left to say.
  if (exists) return Placed::kExists;
  return placed ? Placed::kPlaced : Placed::kFailed;
}

}  // namespace d88unpack
