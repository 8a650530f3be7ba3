#include "d88fs/zeroed_bytes.h"

#include <new>

namespace d88fs {

bool ZeroedBytes::claim(size_t size) {
  if (bytes_ != nullptr && size == size_) return false;
  bytes_.reset();
  size_ = 0;
  // calloc takes a large block straight from the system, zero already, and
  // so writes none of its pages.
  uint8_t* const bytes = static_cast<uint8_t*>(std::calloc(size > 0 ? size : 1, 1));
  if (bytes == nullptr) throw std::bad_alloc();
  bytes_.reset(bytes);
  size_ = size;
  return true;
}

}  // namespace d88fs
