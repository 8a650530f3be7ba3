/*
 * Opens a container by its UTF-8 path through the system's UTF-16 call, and answers the mapping
 * functions as a system without mappings: none made, no page covered, nothing lost.
 */
#include <windows.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "d88/d88_reader.h"
#include "open_file.h"

namespace d88 {

std::FILE* openFileForReading(const char* path) {
  // The length -1 makes the count include the terminating zero, so 0 means the conversion failed.
  const int size = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
  if (size <= 0) return nullptr;
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path, -1, &wide[0], size);
  return _wfopen(wide.c_str(), L"rb");
}

// The container is read through the window's pieces on Windows.
const uint8_t* mapFile(std::FILE*, size_t) { return nullptr; }

void unmapFile(const uint8_t*, size_t) {}

bool coverUnreadablePage(const void*) { return false; }

uint64_t coveredPages() { return 0; }

size_t coveredFrom(const uint8_t*) { return SIZE_MAX; }

bool lostInPlace(const uint8_t*, size_t) { return false; }

int64_t currentFileSize(std::FILE* stream) {
  // The 64-bit form, so sizes past 2 GiB come through whole.
  struct _stat64 status;
  if (stream == nullptr || _fstat64(_fileno(stream), &status) != 0) return -1;
  return static_cast<int64_t>(status.st_size);
}

}  // namespace d88
