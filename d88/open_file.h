// Opening a container by its path: bytes as they are on POSIX systems, UTF-8
// on Windows (handed to the system's wide-character call, so that a name of
// any characters opens on a Windows of any code page). And seeing a small
// container's bytes where the system keeps them (POSIX), instead of copies.
#ifndef D88_OPEN_FILE_H_
#define D88_OPEN_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace d88 {

// The file at `path`, open for binary reading, or null when it cannot be
// opened. The caller owns the stream.
std::FILE* openFileForReading(const char* path);

// The first `size` bytes of the regular file open as `stream`, read-only, as
// the system holds them (a mapping), or null where it gives none (Windows,
// a file that is no regular file, no memory). The bytes are the file's as it
// is when they are looked at. unmapFile() gives them back; the stream may be
// closed in between. A page of the mapping that the file no longer covers
// (it was cut short meanwhile) can be made readable as zeros by
// coverUnreadablePage() (d88_reader.h).
const uint8_t* mapFile(std::FILE* stream, size_t size);
void unmapFile(const uint8_t* bytes, size_t size);

// The size of the file open as `stream` as the system gives it now, without
// moving the stream's position; -1 where it cannot be told.
int64_t currentFileSize(std::FILE* stream);

// How many pages coverUnreadablePage() has covered with zeros since the
// program began.
uint64_t coveredPages();

// Where the bytes of the mapping that begins at `mapping` (mapFile()) stop
// being the file's: the offset in it of the lowest page covered with zeros,
// from which on the file held none of its bytes when they were looked at;
// SIZE_MAX when none is covered (or `mapping` is no mapping).
size_t coveredFrom(const uint8_t* mapping);

}  // namespace d88

#endif  // D88_OPEN_FILE_H_
