// Positioned reads from the container stream, shared by the reader and its
// record index. Positions are 64-bit so that offsets taken from a container
// can be added without overflow.
#ifndef D88_STREAM_IO_H_
#define D88_STREAM_IO_H_

#include <climits>
#include <cstdint>
#include <cstdio>

namespace d88 {

// Moves `stream` to absolute `position`. False for a negative position, one
// beyond what the standard seek can express, or a failed seek.
inline bool seekTo(std::FILE* stream, int64_t position) {
  if (position < 0 || position > LONG_MAX) return false;
  return std::fseek(stream, static_cast<long>(position), SEEK_SET) == 0;
}

// Reads exactly `size` bytes at the current position; false if fewer arrive.
inline bool readExactly(std::FILE* stream, uint8_t* destination, size_t size) {
  return std::fread(destination, 1, size, stream) == size;
}

}  // namespace d88

#endif  // D88_STREAM_IO_H_
