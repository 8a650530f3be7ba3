// A run of bytes that belongs to something larger: a piece of a file's bytes
// as it lies in a volume's buffers.
#ifndef TOOL_BYTE_PIECE_H_
#define TOOL_BYTE_PIECE_H_

#include <cstddef>
#include <cstdint>

namespace d88unpack {

struct BytePiece {
  const uint8_t* bytes;
  size_t size;
};

}  // namespace d88unpack

#endif  // TOOL_BYTE_PIECE_H_
