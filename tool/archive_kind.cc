#include <cstring>

#include "tool/archive_run.h"

namespace d88unpack {

namespace {

struct Signature {
  int32_t offset;
  const char* bytes;
  size_t size;
};

// The first bytes of the kinds of archive and compressed file that disks
// travel in. An lzh header holds its method ("-lh5-") two bytes in.
constexpr Signature kSignatures[] = {
    {0, "PK\x03\x04", 4},                  // zip
    {0, "PK\x05\x06", 4},                  // an empty zip
    {0, "7z\xBC\xAF\x27\x1C", 6},          // 7z
    {0, "Rar!\x1A\x07", 6},                // rar
    {0, "MSCF", 4},                        // cab
    {0, "\x1F\x8B", 2},                    // gzip
    {0, "BZh", 3},                         // bzip2
    {0, "\xFD" "7zXZ", 6},                 // xz
    {0, "\x28\xB5\x2F\xFD", 4},            // zstd
    {2, "-lh", 3},                         // lzh
    {257, "ustar", 5},                     // tar
};

}  // namespace

bool looksLikeArchive(d88::D88Reader& reader) {
  uint8_t start[262] = {};
  const int32_t held = reader.readFile(0, start, static_cast<int32_t>(sizeof start));
  for (const Signature& signature : kSignatures) {
    if (held >= signature.offset + static_cast<int32_t>(signature.size) &&
        std::memcmp(start + signature.offset, signature.bytes, signature.size) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace d88unpack
