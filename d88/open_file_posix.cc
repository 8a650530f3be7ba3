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
// Per slot: the address of the lowest page covered in its mapping, or 0.
std::atomic<uintptr_t> gLowestCovered[kMappingSlots];

// The slot whose mapping holds `at`, or -1.
int slotHolding(uintptr_t at) {
  for (int slot = 0; slot < kMappingSlots; ++slot) {
    const uintptr_t start = gMappingStart[slot].load();
    if (start != 0 && at >= start && at - start < gMappingSize[slot].load()) return slot;
  }
  return -1;
}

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
  gLowestCovered[slot].store(0);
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
  const int slot = slotHolding(at);
  if (slot < 0) return false;
  // A page of zeros in place of the one the file no longer holds: the read
  // that failed is made again and finds them.
  const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t pageAt = at - at % pageSize;
  if (mmap(reinterpret_cast<void*>(pageAt), pageSize, PROT_READ,
           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) {
    return false;
  }
  // The page no longer held is the start of what is lost, unless a lower
  // one was covered before.
  uintptr_t lowest = gLowestCovered[slot].load();
  while ((lowest == 0 || pageAt < lowest) &&
         !gLowestCovered[slot].compare_exchange_weak(lowest, pageAt)) {
  }
  gCoveredPages.fetch_add(1);
  return true;
}

uint64_t coveredPages() { return gCoveredPages.load(); }

size_t coveredFrom(const uint8_t* mapping) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapping);
  const int slot = slotHolding(start);
  if (slot < 0 || gMappingStart[slot].load() != start) return SIZE_MAX;
  const uintptr_t lowest = gLowestCovered[slot].load();
  // The mapping's first page may begin before `start` only if it is not
  // page-aligned, which a mapping is.
  return lowest == 0 ? SIZE_MAX : static_cast<size_t>(lowest - start);
}

bool lostInPlace(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size == 0) return false;
  const uintptr_t at = reinterpret_cast<uintptr_t>(bytes);
  const int slot = slotHolding(at);
  if (slot < 0) return false;
  const uintptr_t lowest = gLowestCovered[slot].load();
  return lowest != 0 && at + size > lowest;
}

int64_t currentFileSize(std::FILE* stream) {
  struct stat status;
  if (stream == nullptr || fstat(fileno(stream), &status) != 0) return -1;
  return static_cast<int64_t>(status.st_size);
}

}  // namespace d88
