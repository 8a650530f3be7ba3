/*
 * Loads a host file whole along with its modification time, and gives the current time in the same
 * local form through one shared conversion. The size limit is tested during reading, so an
 * oversized file is given up early.
 */
#include "tool/host_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "tool/platform.h"

namespace d88unpack {

namespace {

d88fs::StoredTime localTime(std::time_t moment) {
  std::tm local{};
#ifdef _WIN32
  const bool converted = localtime_s(&local, &moment) == 0;
#else
  const bool converted = localtime_r(&moment, &local) != nullptr;
#endif
  if (!converted) return {};
  // std::tm counts years from 1900 and months from 0: 91 and 1 become 1991 and 2.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

// The modification time of the open `stream`, local; the epoch where it
// cannot be told.
d88fs::StoredTime modificationTime(std::FILE* stream) {
  std::time_t moment = 0;
#ifdef _WIN32
  struct _stat64 info;
  if (_fstat64(_fileno(stream), &info) == 0) moment = static_cast<std::time_t>(info.st_mtime);
#else
  struct stat info;
  if (fstat(fileno(stream), &info) == 0) moment = info.st_mtime;
#endif
  return localTime(moment);
}

}  // namespace

bool readHostFile(const std::string& path, int64_t most, HostFile* file) {
  FileIdentity identity;
  std::FILE* const stream = openContainer(path.c_str(), &identity);
  if (stream == nullptr) return false;
  file->bytes.clear();
  file->modified = modificationTime(stream);
  uint8_t buffer[65536];
  size_t got = 0;
  bool fits = true;
  while (fits && (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
    file->bytes.insert(file->bytes.end(), buffer, buffer + got);
    // Tested after each block, so the bytes held exceed `most` by 65536 at the most; a file of
    // exactly `most` bytes passes.
    fits = static_cast<int64_t>(file->bytes.size()) <= most;
  }
  // fread gives 0 at the end and on an error alike; ferror tells them apart and must be asked
  // before fclose.
  const bool read = fits && !std::ferror(stream);
  std::fclose(stream);
  return read;
}

d88fs::StoredTime currentTime() { return localTime(std::time(nullptr)); }

std::string hostBaseName(const std::string& path) {
  const size_t slash = path.find_last_of(systemRefusesCharacter('\\') ? "/\\" : "/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace d88unpack
