// A run of bytes that starts as zeros handed out by the system: pages of it
// that are never written are never claimed, so that an image of a large
// geometry costs memory only for what its loads deliver.
#ifndef D88FS_ZEROED_BYTES_H_
#define D88FS_ZEROED_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace d88fs {

class ZeroedBytes {
 public:
  // Makes the bytes `size` long. Returns true when they are all zero, fresh
  // from the system; false when they are the same bytes as before, as the
  // last user left them (same size). Throws std::bad_alloc when the memory
  // cannot be had.
  bool claim(size_t size);

  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  uint8_t& operator[](size_t at) { return bytes_.get()[at]; }
  const uint8_t& operator[](size_t at) const { return bytes_.get()[at]; }

 private:
  struct Free {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<uint8_t, Free> bytes_;
  size_t size_ = 0;
};

}  // namespace d88fs

#endif  // D88FS_ZEROED_BYTES_H_
