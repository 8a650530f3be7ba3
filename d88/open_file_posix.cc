#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "d88/d88_reader.h"
#include "open_file.h"

namespace d88 {

namespace {

// The mappings made and not yet given back, for coverUnreadablePage(): a
// few slots of start and size, read from a signal handler, so plain atomics.
constexpr int kMappingSlots = 8;
std::atomic<uintptr_t> gMappingStart[kMappingSlots];
std::atomic<size_t> gMappingSize[kMappingSlots];
std::atomic<uint64_t> gCoveredPages{0};

}  // namespace

std::FILE* openFileForReading(const char* path) { return std::fopen(path, "rb"); }

const uint8_t* mapFile(std::FILE* stream, size_t size) {
  struct stat info;
  const int descriptor = fileno(stream);
  if (size == 0 || descriptor < 0 || fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    return nullptr;
  }
  // A slot is taken by marking it 1 (no mapping starts there) until the
  // mapping is made.
  int slot = 0;
  for (uintptr_t free = 0; slot < kMappingSlots; ++slot, free = 0) {
    if (gMappingStart[slot].compare_exchange_strong(free, 1)) break;
  }
  if (slot == kMappingSlots) return nullptr;
  gMappingSize[slot].store(0);
#ifdef MAP_POPULATE
  const int populate = MAP_POPULATE;  // every page at once: one call, not a fault each
#else
  const int populate = 0;
#endif
  void* const bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | populate, descriptor, 0);
  if (bytes == MAP_FAILED) {
    gMappingStart[slot].store(0);
    return nullptr;
  }
  gMappingSize[slot].store(size);
  gMappingStart[slot].store(reinterpret_cast<uintptr_t>(bytes));
  return static_cast<const uint8_t*>(bytes);
}

void unmapFile(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr) return;
  for (int slot = 0; slot < kMappingSlots; ++slot) {
    if (gMappingStart[slot].load() == reinterpret_cast<uintptr_t>(bytes)) {
      gMappingStart[slot].store(0);
    }
  }
  munmap(const_cast<uint8_t*>(bytes), size);
}

bool coverUnreadablePage(const void* address) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  for (int slot = 0; slot < kMappingSlots; ++slot) {
    const uintptr_t start = gMappingStart[slot].load();
    if (start == 0 || at < start || at - start >= gMappingSize[slot].load()) continue;
    // A page of zeros in place of the one the file no longer holds: the
    // read that failed is made again and finds them.
    const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    void* const page = reinterpret_cast<void*>(at - at % pageSize);
    if (mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
        MAP_FAILED) {
      return false;
    }
    gCoveredPages.fetch_add(1);
    return true;
  }
  return false;
}

uint64_t coveredPages() { return gCoveredPages.load(); }

int64_t currentFileSize(std::FILE* stream) {
  struct stat status;
  if (stream == nullptr || fstat(fileno(stream), &status) != 0) return -1;
  return static_cast<int64_t>(status.st_size);
}

}  // namespace d88
