// A fresh directory for one test, removed with everything in it at the end.
#ifndef TESTING_TEMP_DIR_H_
#define TESTING_TEMP_DIR_H_

#include <filesystem>
#include <string>
#include <vector>

namespace d88test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // `name` inside the directory, as a string.
  std::string file(const std::string& name) const;
  // Names of the entries directly inside the directory, sorted.
  std::vector<std::string> entries() const;

 private:
  std::filesystem::path path_;
};

// Makes `directory` the current working directory until destruction.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::filesystem::path& directory);
  ~ScopedChdir();
  ScopedChdir(const ScopedChdir&) = delete;
  ScopedChdir& operator=(const ScopedChdir&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace d88test

#endif  // TESTING_TEMP_DIR_H_
