// The file systems the layer knows, and the choice among them for an image.
#ifndef FS_FILE_SYSTEMS_H_
#define FS_FILE_SYSTEMS_H_

#include <memory>
#include <string>
#include <vector>

#include "d88/disk_source.h"
#include "fs/fat/fixed_geometry.h"
#include "fs/file_system.h"

namespace d88fs {

using FileSystemList = std::vector<std::unique_ptr<FileSystem>>;

// The names of the registered file systems, in the order of registration.
std::vector<std::string> fileSystemNames();

// One of each registered file system, in the order of registration; the
// fixed geometry's loads over `fixedBuffers`, which stay owned by the caller
// and must outlive the list.
FileSystemList makeFileSystems(VolumeBuffers& fixedBuffers);

// The file system of `systems` named `name`; null when there is none.
FileSystem* findFileSystem(const FileSystemList& systems, const std::string& name);

// Which file system reads an image, and what each bid.
struct Detection {
  // The winner: the first decisive bid, else the highest, equal bids going
  // to the one registered first; null when every bid is 0.
  FileSystem* chosen = nullptr;
  Bid bid;                // the winner's
  std::vector<Bid> bids;  // every file system's, in the order of `systems`
  // No file system reads the image: the winner's bid finds nothing and no
  // other bid is above 0.
  bool unread = false;
  // The layout of the image the bids were made in (DiskSource::layoutCount).
  int32_t layout = 0;
};

// Lets every file system of `systems` bid on the image selected in `source`,
// in each of its layouts, and chooses among them: in each layout as above,
// and among the layouts the one whose winner reads the image, is decisive or
// bids highest, in that order, the first of equal ones. That layout is left
// selected, and the detection holds its bids.
Detection detect(const FileSystemList& systems, d88::DiskSource& source);

}  // namespace d88fs

#endif  // FS_FILE_SYSTEMS_H_
