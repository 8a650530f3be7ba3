// A file's modification time, for tests of the times the tool sets.
#ifndef TESTING_MODIFICATION_TIME_H_
#define TESTING_MODIFICATION_TIME_H_

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace d88test {

// Seconds since 1970 (UTC) of the last modification of the file at `path`
// (UTF-8), or nothing when it cannot be had.
inline std::optional<int64_t> modificationTime(const std::string& path) {
#ifdef _WIN32
  struct _stat64 info;
  if (_wstat64(std::filesystem::u8path(path).c_str(), &info) != 0) return std::nullopt;
#else
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
#endif
  return static_cast<int64_t>(info.st_mtime);
}

}  // namespace d88test

#endif  // TESTING_MODIFICATION_TIME_H_
