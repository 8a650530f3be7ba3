// The interface every file system implements, and the bid with which the
// file systems compete for an image.
//
// For an image to be read, each file system bids on it (bid()), the
// highest bid wins, and the winner loads it (load()). Bids grow with how much
// of the file system was found: 0 is "not this file system". One file
// system is the fallback, which bids least on every image (file_systems.h).
#ifndef D88FS_FILE_SYSTEM_H_
#define D88FS_FILE_SYSTEM_H_

#include <cstdint>
#include <string>

#include "d88/disk_source.h"
#include "d88fs/volume.h"

namespace d88fs {

// The IDs of a track that a bid looks at, at most: more than a track of any
// real format holds, far fewer than the 65,535 a crafted track may, whose
// walk would cost every bid on every image. A track that fills them is a
// disk of no format that bids on it.
constexpr int32_t kMostIdsLookedAt = 256;

struct Bid {
  // 0: not this file system; otherwise higher for more of it checked.
  int32_t score = 0;
  // What was found, in a few words of ASCII ("boot sector 80x2x9x512").
  std::string reason;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The name that chooses it ("fat", "fixed"): ASCII, lower case.
  virtual const char* name() const = 0;

  // How much of this file system the image selected in `source` shows.
  // Reads through the source and keeps nothing.
  virtual Bid bid(d88::DiskSource& source) = 0;

  // Loads the image selected in `source` as a volume, owned by the file
  // system and valid until its next load. Null when the image holds no
  // volume of this file system.
  virtual const Volume* load(d88::DiskSource& source) = 0;
};

// The file system that bids on every image, and least: what reads a disk
// that none of the others does. Besides its bid it tells the choice two
// things of an image, and can read one on its own.
class FallbackFileSystem : public FileSystem {
 public:
  // Whether the image selected in `source` is of a layout that only this
  // file system has ever read: it reads it then, whatever the others bid.
  virtual bool claims(d88::DiskSource& source) = 0;

  // Whether the image selected in `source` holds none of the records this
  // file system reads: where no other file system bids, no file system
  // reads it then.
  virtual bool findsNothing(d88::DiskSource& source) = 0;

  // As load(), but the image on its own: nothing that earlier images left
  // is kept.
  virtual const Volume* loadAlone(d88::DiskSource& source) = 0;
};

}  // namespace d88fs

#endif  // D88FS_FILE_SYSTEM_H_
