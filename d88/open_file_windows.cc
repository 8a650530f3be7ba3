#include <windows.h>

#include <string>

#include "open_file.h"

namespace d88 {

std::FILE* openFileForReading(const char* path) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
  if (size <= 0) return nullptr;
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path, -1, &wide[0], size);
  return _wfopen(wide.c_str(), L"rb");
}

}  // namespace d88
