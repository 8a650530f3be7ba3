// The interface every file system implements, and the bid with which the
// file systems compete for an image.
//
// A run passes every image, in order, to every file system (pass()); for an
// image to be read, each file system bids on it (bid()), the highest bid
// wins, and the winner loads it (load()). Bids grow with how much of the
// file system was found: 0 is "not this file system".
#ifndef FS_FILE_SYSTEM_H_
#define FS_FILE_SYSTEM_H_

#include <cstdint>
#include <string>

#include "d88/disk_source.h"
#include "fs/volume.h"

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
  // The image is this file system's whatever the others bid: disks whose
  // layout it alone has always been read with.
  bool decisive = false;
  // The bid stands only as a fallback: none of the file system's own
  // records is on the image. An image on which nothing else bids is then
  // read by no file system.
  bool findsNothing = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The name that chooses it ("fat", "fixed"): ASCII, lower case.
  virtual const char* name() const = 0;

  // How much of this file system the image selected in `source` shows.
  // Reads through the source and keeps nothing.
  virtual Bid bid(d88::DiskSource& source) = 0;

  // Every image of a run up to the last one it reads is passed here, in
  // order, before it is bid on or loaded: what a file system carries from
  // image to image. Most carry nothing.
  virtual void pass(d88::DiskSource& source) { (void)source; }

  // Drops what earlier images left, so that the next pass() starts from an
  // empty disk.
  virtual void forget() {}

  // Loads the image selected in `source` (passed last) as a volume, owned
  // by the file system and valid until the next pass(), forget() or
  // load(). Null when the image holds no volume of this file system.
  virtual const Volume* load(d88::DiskSource& source) = 0;
};

}  // namespace d88fs

#endif  // FS_FILE_SYSTEM_H_
