// How a run reads each image: the file-system layer's choice under the
// policy its options name (-f, -b, or the bids).
#ifndef TOOL_IMAGE_READING_H_
#define TOOL_IMAGE_READING_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "d88/disk_source.h"
#include "d88fs/file_systems.h"
#include "tool/listing.h"
#include "tool/options.h"

namespace d88unpack {

class ImageReading {
 public:
  // `source` and `options` stay owned by the caller and must outlive this.
  // Throws std::bad_alloc when the file systems' memory cannot be had.
  ImageReading(d88::DiskSource& source, const Options& options);

  enum class Result {
    kRead,         // `volume` holds it
    kNotSelected,  // -i does not select it
    kUnread,       // no file system reads it
    kRefused,      // the -f file system does not bid on it
  };
  struct Image {
    Result result = Result::kNotSelected;
    const d88fs::Volume* volume = nullptr;  // valid until the next read()
    ImageFileSystem fileSystem;             // with kRead
    // Every bid made, by file system name, in the order of registration
    // (d88fs::Reading::bids).
    std::vector<std::pair<std::string, d88fs::Bid>> bids;
  };

  // Selects image `number` (from 1; one that the source holds) in the source
  // and, where -i selects it, reads it (d88fs::FileSystems::read): with -b,
  // its boot sector, else the fixed geometry alone; with -f, that file
  // system where it bids above 0; otherwise the winner of the bids. Images
  // that fixed-geometry disks carry sectors from are read by the layer as it
  // needs them, selected or not.
  Image read(int32_t number);

 private:
  d88::DiskSource& source_;
  const Options& options_;
  d88fs::FileSystems systems_;
  d88fs::ReadingPolicy policy_;
};

// The label the -v line gives the file system `name` (messages.h).
const char* fileSystemLabel(const std::string& name);

}  // namespace d88unpack

#endif  // TOOL_IMAGE_READING_H_
