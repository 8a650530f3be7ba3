#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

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
  // Written over in place and then cut to its size, not emptied first: a
  // file emptied and written again is flushed to the disk when it is closed
  // (ext4 does so for files replaced that way), and freeing its blocks only
  // to take them again costs as much as the write itself.
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (file < 0) fail("cannot write the input file");
  size_t written = 0;
  while (written < size) {
    const ssize_t wrote = ::write(file, data + written, size - written);
    if (wrote <= 0) fail("cannot write the input file");
    written += static_cast<size_t>(wrote);
  }
  if (::ftruncate(file, static_cast<off_t>(size)) != 0 || ::close(file) != 0) {
    fail("cannot write the input file");
  }
}

void fail(const std::string& what) {
  std::fprintf(stderr, "finding: %s\n", what.c_str());
  std::abort();
}

}  // namespace d88fuzz
