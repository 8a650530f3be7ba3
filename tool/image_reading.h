// How a run reads each image: with the file system that bids highest, the
// one -f names, or as -b reads it.
#ifndef TOOL_IMAGE_READING_H_
#define TOOL_IMAGE_READING_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "d88/disk_source.h"
#include "fs/file_systems.h"
#include "tool/listing.h"
#include "tool/options.h"

namespace d88unpack {

// The run's file systems over its buffers, and the choice among them that
// the options make. Images are read in order, from 1 up to the last one
// selected; every one of them passes through the file systems (the fixed
// geometry keeps what each leaves: d88fs::FileSystem::pass), but under -b,
// which reads the selected images alone, each on its own.
class ImageReading {
 public:
  // `source`, `buffers` and `options` stay owned by the caller and must
  // outlive this.
  ImageReading(d88::DiskSource& source, d88fs::VolumeBuffers& buffers, const Options& options);

  enum class Result {
    kRead,         // `volume` holds it
    kNotSelected,  // passed only: -i does not select it
    kUnread,       // no file system reads it
    kRefused,      // the -f file system does not bid on it
  };
  struct Image {
    Result result = Result::kNotSelected;
    const d88fs::Volume* volume = nullptr;  // valid until the next read()
    ImageFileSystem fileSystem;             // with kRead
    // Every bid made, by file system name, in the order of registration:
    // all of them by detection, the -f file system's alone, fat's and the
    // fixed geometry's under -b.
    std::vector<std::pair<std::string, d88fs::Bid>> bids;
  };

  // Selects image `number` (from 1; one that the source holds) in the
  // source and reads it: with -b, its boot sector, else the fixed geometry
  // from zeros; with -f, that file system where it bids above 0; otherwise
  // the winner of the bids (d88fs::detect). An image is unread when the
  // winning bid finds nothing (under -f fixed none is). Where the image may
  // be read in several layouts (a plain image whose size fits several
  // geometries), the layout of the highest bid is taken, the first of equal
  // ones, and left selected.
  Image read(int32_t number);

 private:
  // The image as `system`, which bid `bid`, loads it; kUnread when it
  // cannot.
  Image loaded(d88fs::FileSystem& system, const d88fs::Bid& bid);

  // The layout of the current image in which `system` bids highest, the
  // first of equal bids, selected; its bid.
  d88fs::Bid bestLayout(d88fs::FileSystem& system);

  d88::DiskSource& source_;
  const Options& options_;
  d88fs::FileSystemList systems_;
  d88fs::FileSystem* forced_ = nullptr;  // -f
  d88fs::FileSystem* fat_ = nullptr;
  d88fs::FileSystem* fixed_ = nullptr;
};

// The label the -v line gives the file system `name` (messages.h).
const char* fileSystemLabel(const std::string& name);

}  // namespace d88unpack

#endif  // TOOL_IMAGE_READING_H_
