/*
 * Answers sector, ID and record queries on an in-memory D88 container by walking its record
 * headers. The constructor finds where the images start; selectImage() then loads one image's
 * track table, on which every later read depends, since trackStart() gives -1 while none is
 * selected. The reads step from one 16-byte header over its data to the next, and headerAt() must
 * hold before a header is touched.
 */
#include "testing/reference_reader.h"

#include <algorithm>
#include <cstring>

namespace d88test {

namespace {

// The largest value of the 16-bit count field, so a walk ends even where no header's count matches
// its index.
constexpr int32_t kMaxRecordsPerWalk = 65535;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

int32_t le32(const uint8_t* p) {
  const uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  // Taking off 2^32 when bit 31 is set gives the signed value without an out-of-range cast:
  // 0xFFFFFFFF becomes 4294967295 - 4294967296 = -1.
  return static_cast<int32_t>(static_cast<int64_t>(u) - (u >> 31 ? int64_t{1} << 32 : 0));
}

}  // namespace

ReferenceReader::ReferenceReader(Bytes bytes) : bytes_(std::move(bytes)) {
  int64_t position = 0;
  // 688 is 0x20 + 4 * 164, a header with its whole track table, so selectImage() can read the
  // table without further bounds checks. A size field of 0 leaves the position where it is, and
  // the cap of 64 images ends that loop.
  while (images_.size() < 64 &&
         position + 688 <= static_cast<int64_t>(bytes_.size())) {
    images_.push_back(position);
    position += le32(&bytes_[static_cast<size_t>(position) + 0x1C]);
    if (position < 0 || position > INT32_MAX) break;
  }
}

bool ReferenceReader::selectImage(int32_t index) {
  // Reset before the index is checked, so that a failed call leaves no image selected and later
  // reads return nothing.
  imageOffset_ = -1;
  imageSize_ = 0;
  std::fill(trackOffsets_.begin(), trackOffsets_.end(), 0);
  if (index < 0 || index >= imageCount()) return false;
  const uint8_t* header = &bytes_[static_cast<size_t>(images_[index])];
  imageOffset_ = images_[index];
  imageSize_ = le32(header + 0x1C);
  for (int i = 0; i < 164; ++i) trackOffsets_[i] = le32(header + 0x20 + 4 * i);
  return true;
}

void ReferenceReader::setSectorRange(int32_t first, int32_t last) {
  first_ = first;
  last_ = last;
}

int64_t ReferenceReader::trackStart(int32_t track) const {
  if (track < 0 || track >= 164) return -1;
  const int32_t offset = trackOffsets_[track];
  if (offset == 0 || offset > imageSize_) return -1;
  // A negative offset can lead to before the container's start; such sums become -1, which callers
  // take as no track.
  return std::max<int64_t>(imageOffset_ + offset, -1);
}

bool ReferenceReader::headerAt(int64_t position) const {
  return position >= 0 && position + 16 <= static_cast<int64_t>(bytes_.size());
}

int32_t ReferenceReader::readSector(int32_t track, int32_t c, int32_t h,
                                    int32_t r, int32_t n, uint8_t* destination,
                                    int32_t length) const {
  int64_t position = trackStart(track);
  if (position < 0) return 0;
  for (int32_t i = 0; i < kMaxRecordsPerWalk; ++i) {
    if (!headerAt(position)) return 0;
    const uint8_t* header = &bytes_[static_cast<size_t>(position)];
    const uint16_t count = le16(header + 4);
    const uint16_t dataSize = le16(header + 14);
    if (count == 0) return 0;
    if (header[0] == c && header[1] == h && header[2] == r && header[3] == n) {
      const int64_t available =
          std::max<int64_t>(0, static_cast<int64_t>(bytes_.size()) - position - 16);
      // The least of the stored size, the request and what the container still holds: a 256-byte
      // record with 100 bytes left yields 100.
      const int32_t got = static_cast<int32_t>(
          std::min<int64_t>({dataSize, std::max(length, 0), available}));
      if (got > 0) std::memcpy(destination, header + 16, static_cast<size_t>(got));
      return got;
    }
    position += 16 + dataSize;
    // The count comes from the current header, not the first: a count of 2 in the third record (i
    // = 2) does not stop the walk.
    if (i == count - 1) return 0;
  }
  return 0;
}

int32_t ReferenceReader::readSectors(int32_t track, int32_t c, int32_t h,
                                     int32_t r, int32_t n, uint8_t* destination,
                                     int32_t length) const {
  // Sizes are 128 << n, such as 256 for n = 1; outside 0 to 23 the huge size makes the whole
  // request one chunk.
  const int64_t size = (n >= 0 && n < 24) ? int64_t{128} << n : int64_t{1} << 40;
  int32_t done = 0;
  while (done < length) {
    const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(size, length - done));
    // A short record ends the read, and its bytes are not counted although they are already in the
    // destination.
    if (readSector(track, c, h, r, n, destination + done, chunk) < chunk) return done;
    done += chunk;
    if (r == last_) {
      ++track;
      if (h == 0) {
        h = 1;
      } else {
        h = 0;
        ++c;
      }
      r = first_;
    } else {
      ++r;
    }
  }
  return done;
}

int32_t ReferenceReader::readIds(int32_t track, uint8_t* destination,
                                 int32_t length) const {
  int64_t position = trackStart(track);
  if (position < 0) return 0;
  int32_t stored = 0;
  for (int32_t i = 0; i < kMaxRecordsPerWalk && stored + 4 <= length; ++i) {
    if (!headerAt(position)) break;
    const uint8_t* header = &bytes_[static_cast<size_t>(position)];
    std::memcpy(destination + stored, header, 4);
    stored += 4;
    position += 16 + le16(header + 14);
    // A count of 0 gives -1 here and never matches, so unlike readSector() this walk goes on past
    // such a header.
    if (i == le16(header + 4) - 1) break;
  }
  return stored;
}

std::vector<ReferenceReader::Walked> ReferenceReader::recordsWithin(int32_t track, int64_t span,
                                                                   int32_t most,
                                                                   bool* past) const {
  std::vector<Walked> walked;
  *past = false;
  int64_t position = trackStart(track);
  if (position < 0) return walked;
  int64_t used = 0;
  for (int32_t i = 0; i < kMaxRecordsPerWalk && i < most; ++i) {
    if (!headerAt(position)) break;
    const uint8_t* header = &bytes_[static_cast<size_t>(position)];
    // The size field counts in full even where the container ends earlier. With 256-byte records
    // (272 each) and a span of 544, two fit and the third, reaching 816, sets *past.
    used += 16 + le16(header + 14);
    if (used > span) {
      *past = true;
      break;
    }
    walked.push_back({Bytes(header, header + 16), position + 16});
    position += 16 + le16(header + 14);
    if (i == le16(header + 4) - 1) break;
  }
  return walked;
}

}  // namespace d88test
