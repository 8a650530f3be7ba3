// Loading a disk with one file system and reading a file's bytes, for the
// tests of the file systems.
#ifndef TESTING_VOLUME_LOADING_H_
#define TESTING_VOLUME_LOADING_H_

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "d88/d88_reader.h"
#include "d88/d88_source.h"
#include "d88fs/file_system.h"
#include "d88fs/volume.h"
#include "testing/d88_builder.h"
#include "testing/temp_dir.h"

namespace d88test {

// A container file as the file systems read it: the reader that opens it,
// and the reader as a disk source.
struct DiskFile {
  d88::D88Reader reader;
  d88::D88Source source{reader};
};

// Writes `image` to `path` as a container of one image, opens it in `disk`
// and loads it with `system`: the volume, valid while `disk` and `system`
// are; null when the file system bids 0 on it.
inline const d88fs::Volume* loadWith(d88fs::FileSystem& system, DiskFile& disk,
                                     const std::string& path, const Image& image) {
  writeFile(path, buildImage(image));
  if (!disk.reader.open(path.c_str()) || !disk.reader.selectImage(0)) return nullptr;
  if (system.bid(disk.source).score == 0) return nullptr;
  return system.load(disk.source);
}

// The bytes of `entry` in `volume`, joined, and whether they are broken.
inline std::pair<Bytes, bool> joinedBytes(const d88fs::Volume& volume, const d88fs::Entry& entry) {
  d88fs::FileBytes file;
  volume.fileBytes(entry, &file);
  return {file.joined(), file.broken};
}

// The fixture of a file system's volume tests, `System` the file system:
// load() writes an image to a file of a temporary directory and loads it
// (loadWith), bytesOf() reads a file of the volume (joinedBytes).
template <typename System>
class VolumeTest : public ::testing::Test {
 protected:
  const d88fs::Volume* load(const Image& image) { return loadWith(system_, disk_, path_, image); }
  static std::pair<Bytes, bool> bytesOf(const d88fs::Volume& volume, const d88fs::Entry& entry) {
    return joinedBytes(volume, entry);
  }

  TempDir dir_;
  const std::string path_ = dir_.file("disk.d88");
  DiskFile disk_;
  System system_;
};

}  // namespace d88test

#endif  // TESTING_VOLUME_LOADING_H_
