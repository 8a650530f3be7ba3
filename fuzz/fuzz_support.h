// What the fuzz targets share: a scratch directory for the input file and,
// for the whole-run target, a working directory, both made once per process.
#ifndef FUZZ_FUZZ_SUPPORT_H_
#define FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "d88/d88_writer.h"

namespace d88fuzz {

// A writer's sink that keeps every byte in memory.
class BytesSink : public d88::ByteSink {
 public:
  bool write(const uint8_t* bytes, size_t size) override {
    bytes_.insert(bytes_.end(), bytes, bytes + size);
    return true;
  }
  std::vector<uint8_t> bytes_;
};

// A directory of this process's own, made on first use.
const std::string& scratchDirectory();

// Writes the input to a file in the scratch directory and returns its path.
std::string writeInput(const uint8_t* data, size_t size);
// Writes the input to the file `path`, replacing it.
void writeInputTo(const std::string& path, const uint8_t* data, size_t size);

// Ends the process with `what` on standard error: a finding.
[[noreturn]] void fail(const std::string& what);

}  // namespace d88fuzz

#endif  // FUZZ_FUZZ_SUPPORT_H_
