// A plain model of D88Reader over bytes in memory: every read walks the
// records afresh, one by one, with no index. Tests and the reader fuzzer hold
// D88Reader's results against it.
#ifndef TESTING_REFERENCE_READER_H_
#define TESTING_REFERENCE_READER_H_

#include <cstdint>
#include <vector>

#include "testing/d88_builder.h"

namespace d88test {

class ReferenceReader {
 public:
  // Scans the images of the container `bytes`, as D88Reader::open does.
  explicit ReferenceReader(Bytes bytes);

  int32_t imageCount() const { return static_cast<int32_t>(images_.size()); }
  bool selectImage(int32_t index);
  void setSectorRange(int32_t first, int32_t last);
  int32_t readSector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                     uint8_t* destination, int32_t length) const;
  int32_t readSectors(int32_t track, int32_t c, int32_t h, int32_t r,
                      int32_t n, uint8_t* destination, int32_t length) const;
  int32_t readIds(int32_t track, uint8_t* destination, int32_t length) const;

  // A record as a walk over a track meets it: its 16 header bytes as stored
  // and the file position of its data.
  struct Walked {
    Bytes header;
    int64_t dataPosition;
  };
  // The records of readIds()'s walk, at most `most`, that lie within `span`
  // bytes of the track's start (each its header and its data size field):
  // the walk ends before the first record past the span, *past then true.
  std::vector<Walked> recordsWithin(int32_t track, int64_t span, int32_t most,
                                    bool* past) const;

 private:
  // The file position of the track's first record, or -1.
  int64_t trackStart(int32_t track) const;
  // Whether a whole 16-byte header stands at `position`.
  bool headerAt(int64_t position) const;

  Bytes bytes_;
  std::vector<int64_t> images_;
  int64_t imageOffset_ = -1;
  int32_t imageSize_ = 0;
  std::vector<int32_t> trackOffsets_ = std::vector<int32_t>(164, 0);
  int32_t first_ = 1;
  int32_t last_ = 16;
};

}  // namespace d88test

#endif  // TESTING_REFERENCE_READER_H_
