// The file systems the layer knows, and how it chooses among them for an
// image: by their bids, as one file system, or as a boot sector describes
// the volume.
#ifndef D88FS_FILE_SYSTEMS_H_
#define D88FS_FILE_SYSTEMS_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "d88/disk_source.h"
#include "d88fs/file_system.h"

namespace d88fs {

// The names of the registered file systems, in the order of registration
// (the fallback last).
std::vector<std::string> fileSystemNames();

// Which file system reads an image, and what each bid.
struct Detection {
  // The winner: the fallback where it claims the image, else the highest
  // bid, equal bids going to the one registered first; null when every bid
  // is 0.
  FileSystem* chosen = nullptr;
  Bid bid;                // the winner's
  std::vector<Bid> bids;  // every file system's, in the order of registration
  // The fallback claimed the image.
  bool claimed = false;
  // No file system reads the image: the fallback won, finds nothing, and no
  // other bid is above 0.
  bool unread = false;
  // The layout of the image the bids were made in (DiskSource::layoutCount).
  int32_t layout = 0;
};

// How a run reads its images.
struct ReadingPolicy {
  enum class Kind {
    kDetect,      // the winner of the bids (FileSystems::detect)
    kForced,      // the file system `fileSystem` names, where it bids above 0
    kBootSector,  // as the boot sector describes the volume, else the
                  // fallback; each image on its own, nothing carried over
  };
  Kind kind = Kind::kDetect;
  std::string fileSystem;  // with kForced: a registered name
};

// What reading an image gave.
struct Reading {
  enum class Result {
    kRead,     // `volume` holds it
    kUnread,   // no file system reads it
    kRefused,  // the forced file system does not bid on it, or cannot load it
  };
  Result result = Result::kUnread;
  const Volume* volume = nullptr;      // with kRead: valid until the next read()
  const FileSystem* system = nullptr;  // with kRead: the one that read it
  Bid bid;                             // with kRead: its bid
  // Every bid made, by file system name, in the order of registration: all
  // of them under detection, the forced file system's alone, the boot
  // sector's and the fallback's under kBootSector.
  std::vector<std::pair<std::string, Bid>> bids;
  // Detection chose the fallback for it, as no other file system read it.
  bool byFallback = false;
};

// One of each registered file system, and the choice among them. The
// fallback keeps what earlier images of a source left (the disks it reads
// were always read so): reading image n of a source makes it read the
// images before n first, where it has not.
class FileSystems {
 public:
  FileSystems();
  ~FileSystems();
  FileSystems(const FileSystems&) = delete;
  FileSystems& operator=(const FileSystems&) = delete;

  // Every file system, in the order of registration.
  const std::vector<FileSystem*>& all() const { return all_; }
  // The one named `name`; null when there is none.
  FileSystem* find(const std::string& name) const;

  // Lets every file system bid on the image selected in `source`, in each of
  // its layouts, and chooses among them: in each layout as Detection says,
  // and among the layouts the one whose winner reads the image, is claimed
  // by the fallback or bids highest, in that order, the first of equal ones.
  // That layout is left selected.
  Detection detect(d88::DiskSource& source);

  // Reads the image selected in `source` as `policy` says. Where the image
  // may be read in several layouts, the forced file system and the boot
  // sector take the layout in which they bid highest, the first of equal
  // ones, and leave it selected.
  Reading read(d88::DiskSource& source, const ReadingPolicy& policy);

 private:
  // The layout of the image selected in `source` in which `system` bids
  // highest, the first of equal bids, selected; its bid.
  Bid bestLayout(d88::DiskSource& source, FileSystem& system);
  // The detection among every file system in the layout selected.
  Detection detectInLayout(d88::DiskSource& source);

  std::vector<std::unique_ptr<FileSystem>> owned_;
  std::vector<FileSystem*> all_;
  FallbackFileSystem* fallback_ = nullptr;
  FileSystem* bootSector_ = nullptr;
};

}  // namespace d88fs

#endif  // D88FS_FILE_SYSTEMS_H_
