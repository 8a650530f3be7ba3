/*
 * Gives tests a directory of their own and a temporary change of working directory, both undone by
 * destructors. The working directory belongs to the whole process, so nested ScopedChdir objects
 * must end in reverse order, and one that enters a TempDir has to end before that TempDir removes
 * it.
 */
#include "testing/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace d88test {

TempDir::TempDir() {
  // A name no other directory has: create_directory fails on one that
  // exists.
  std::random_device random;
  const std::filesystem::path parent = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        parent / ("d88unpack-test-" + std::to_string(random()) + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
  std::fprintf(stderr, "cannot make a temporary directory in %s\n", parent.string().c_str());
  std::abort();
}

TempDir::~TempDir() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const {
  return (path_ / std::filesystem::u8path(name)).u8string();
}

std::vector<std::string> TempDir::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().u8string());
  }
  // directory_iterator promises no order, so sorting is what makes the result comparable.
  std::sort(names.begin(), names.end());
  return names;
}

ScopedChdir::ScopedChdir(const std::filesystem::path& directory)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(directory);
}

ScopedChdir::~ScopedChdir() { std::filesystem::current_path(previous_); }

}  // namespace d88test
