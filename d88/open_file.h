// Opening a container by its path: bytes as they are on POSIX systems, UTF-8
// on Windows (handed to the system's wide-character call, so that a name of
// any characters opens on a Windows of any code page).
#ifndef D88_OPEN_FILE_H_
#define D88_OPEN_FILE_H_

#include <cstdio>

namespace d88 {

// The file at `path`, open for binary reading, or null when it cannot be
// opened. The caller owns the stream.
std::FILE* openFileForReading(const char* path);

}  // namespace d88

#endif  // D88_OPEN_FILE_H_
