#include "fuzz/fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace d88fuzz {

namespace {

// Removed with everything in it when the process exits normally.
struct Scratch {
  Scratch() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "d88unpack-fuzz-XXXXXX")
            .string();
    if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch directory");
    path = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

}  // namespace

const std::string& scratchDirectory() {
  static const Scratch scratch;
  return scratch.path;
}

std::string writeInput(const uint8_t* data, size_t size) {
  const std::string path = scratchDirectory() + "/input.d88";
  writeInputTo(path, data, size);
  return path;
}

void writeInputTo(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size ||
      std::fclose(file) != 0) {
    fail("cannot write the input file");
  }
}

void fail(const std::string& what) {
  std::fprintf(stderr, "finding: %s\n", what.c_str());
  std::abort();
}

}  // namespace d88fuzz
