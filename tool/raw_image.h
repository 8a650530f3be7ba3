// --raw: each selected image written as a plain sector image, the form other
// tools (FAT tools, emulators) open.
#ifndef TOOL_RAW_IMAGE_H_
#define TOOL_RAW_IMAGE_H_

#include <cstdint>
#include <vector>

#include "d88/d88_reader.h"
#include "d88/disk_source.h"
#include "d88fs/volume.h"
#include "tool/output_tree.h"

namespace d88unpack {

// Where the bytes of one raw image go as they are read: to a file created
// for it, in pieces of at most kPieceSize bytes, so that a run holds no
// image whole; at most `limit` bytes in all, the rest counted as left out.
class RawSink {
 public:
  static constexpr size_t kPieceSize = size_t{1} << 20;

  // `out` must have been created, and stays owned by the caller.
  RawSink(OutputTree::File& out, int64_t limit) : out_(out), limit_(limit) {}

  // Appends `size` bytes at `bytes`, as far as the limit takes them.
  void append(const uint8_t* bytes, size_t size);
  // Counts `size` bytes as left out without looking at them.
  void leaveOut(int64_t size) { leftOut_ += size; }
  // Whether the limit has been reached.
  bool full() const { return kept_ >= limit_; }
  // Writes what is held; false when a write failed (now or before).
  bool flush();

  int64_t limit() const { return limit_; }
  int64_t kept() const { return kept_; }
  // The bytes left out that are known (0 when none were): the walk of
  // records stops at the limit without counting the rest.
  int64_t leftOut() const { return leftOut_; }

 private:
  OutputTree::File& out_;
  const int64_t limit_;
  std::vector<uint8_t> held_;
  int64_t kept_ = 0;
  int64_t leftOut_ = 0;
  bool failed_ = false;
};

// Reads every sector of `geometry`, sectorCount of them, from the image
// selected in `source` into `sink`, in logical order: a sector that the
// image lacks, or holds short, is zero (a short one keeps the bytes it has)
// and is appended to *missing. Sectors past the sink's limit are left out
// unread.
void readRawImage(d88::DiskSource& source, const d88fs::Geometry& geometry, RawSink& sink,
                  std::vector<d88fs::SectorPlace>* missing);

// Reads every record of every track of the image selected in `reader` into
// `sink`, for an image no file system reads: the tracks in slot order, the
// records of a track sorted by R (records of equal R in the order stored),
// each as many bytes as it holds (tracks may share records), walked through
// the reader's record index. A record whose data the file cuts short is
// appended to *missing. The walk stops once the sink is full, or once its
// walks have passed as many bytes (headers and data) as the sink's limit
// (what it leaves then counts as left out).
void readRecordDump(d88::D88Reader& reader, RawSink& sink,
                    std::vector<d88fs::SectorPlace>* missing);

// The most bytes --raw writes for the image selected in `source`: its own
// bytes as its size field gives them, as far as the file holds them (a
// plain image: its geometry's), and no more than `budget`.
int64_t rawImageLimit(const d88::DiskSource& source, int64_t budget);

}  // namespace d88unpack

#endif  // TOOL_RAW_IMAGE_H_
