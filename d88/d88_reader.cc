#include "d88/d88_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "file_window.h"
#include "open_file.h"
#include "record_index.h"
#include "stream_io.h"

namespace d88 {

D88Reader::D88Reader()
    : stream_(nullptr),
      selectedIndex_(-1),
      imageCount_(0),
      fileSize_(0),
      firstRecord_(1),
      lastRecord_(16),
      imageOffsets_(),
      imageSize_(0),
      imageOffset_(-1),
      trackOffsets_(),
      mediaType_(-1),
      writeProtect_(-1),
      name_(),
      nameField_(),
      window_(std::make_unique<FileWindow>()),
      index_(std::make_unique<RecordIndex>()) {}

D88Reader::~D88Reader() {
  if (stream_ != nullptr) std::fclose(stream_);
}

void D88Reader::clearImage() {
  imageOffset_ = -1;
  selectedIndex_ = -1;
  mediaType_ = -1;
  writeProtect_ = -1;
  imageSize_ = 0;
  // Forgetting the track table as well keeps every read failing until the
  // next selection, whatever offsets the previous image held.
  std::fill(trackOffsets_, trackOffsets_ + kTrackSlots, 0);
  // The seventeenth byte is the terminator and is never written.
  std::memset(name_, 0, kNameSize);
  std::memset(nameField_, 0, kNameFieldSize);
}

bool D88Reader::open(const char* path) {
  if (path == nullptr) {
    openStream(nullptr);
    return true;
  }
  return openStream(openFileForReading(path));
}

bool D88Reader::openStream(std::FILE* stream) {
  index_->reset(nullptr);
  window_->reset(nullptr);
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  imageCount_ = 0;
  fileSize_ = 0;
  clearImage();
  if (stream == nullptr) return false;
  // The window reads in large pieces of its own; the stream's buffer would
  // only copy them once more.
  std::setvbuf(stream, nullptr, _IONBF, 0);

  // Every read seeks, so a stream that cannot seek (a pipe, a terminal) is
  // no container; the first read of a directory sets the error indicator,
  // and so does a failing device.
  uint8_t header[kHeaderSize];
  int64_t position = 0;
  int32_t count = 0;
  bool readable = seekTo(stream, 0);
  bool reachable = true;
  cutImageSize_ = -1;
  while (readable && count < kMaxImages) {
    if (!seekTo(stream, position)) break;
    if (!readExactly(stream, header, kHeaderSize)) {
      // A short read at the end of the file ends the chain.
      readable = !std::ferror(stream);
      break;
    }
    imageOffsets_[count] = static_cast<int32_t>(position);
    ++count;
    position += readLe32(header + kImageSizeOffset);
    if (position < 0 || position > INT32_MAX) {
      reachable = false;
      break;
    }
  }
  chainEnd_ = reachable ? position : -1;
  // What a header cut short holds of its size field, read where it stands.
  if (readable && reachable && seekTo(stream, position + kImageSizeOffset) &&
      readExactly(stream, header, 4)) {
    cutImageSize_ = readLe32(header);
  }
  if (!readable) {
    std::fclose(stream);
    return false;
  }
  stream_ = stream;
  imageCount_ = count;
  // The window seeks for every read of its own, so the position may move.
  fileSize_ = std::fseek(stream, 0, SEEK_END) == 0 ? std::ftell(stream) : -1;
  window_->reset(stream_, allowInPlace_ ? fileSize_ : -1);
  index_->reset(window_.get());
  coveredAtOpen_ = coveredPages();
  lastFound_ = LastFound();
  return true;
}

int64_t D88Reader::trailingBytes() const {
  if (stream_ == nullptr || chainEnd_ < 0 || fileSize_ < 0) return 0;
  return std::max<int64_t>(fileSize_ - chainEnd_, 0);
}

int64_t D88Reader::trailingImageLacking() const {
  const int64_t trailing = trailingBytes();
  if (trailing == 0 || trailing >= kHeaderSize) return 0;
  // A size field that reaches past the header says how much more the image
  // needed; one that does not (or is not there) leaves the header's rest.
  const int64_t size = cutImageSize_ > kHeaderSize ? cutImageSize_ : kHeaderSize;
  return size - trailing;
}

bool D88Reader::changedWhileOpen() const {
  if (stream_ == nullptr) return false;
  return currentFileSize(stream_) != fileSize_ || coveredPages() != coveredAtOpen_;
}

bool D88Reader::selectImage(int32_t index) {
  if (stream_ == nullptr) return false;
  clearImage();
  if (index < 0 || index >= imageCount_) return false;

  uint8_t header[kHeaderSize];
  if (window_->read(imageOffsets_[index], header, kHeaderSize) != kHeaderSize) {
    return false;
  }
  imageOffset_ = imageOffsets_[index];
  for (int32_t i = 0; i < kTrackSlots; ++i) {
    trackOffsets_[i] = readLe32(header + kTrackTableOffset + 4 * i);
  }
  mediaType_ = header[kMediaTypeOffset];
  writeProtect_ = header[kWriteProtectOffset];
  imageSize_ = readLe32(header + kImageSizeOffset);
  const uint8_t* const name = header + kNameOffset;
  std::memcpy(nameField_, name, kNameFieldSize);
  const uint8_t* const nameEnd = std::find(name, name + kNameSize, 0);
  for (const uint8_t* byte = name; byte != nameEnd; ++byte) {
    name_[byte - name] = static_cast<char>(*byte);
  }
  selectedIndex_ = index;
  return true;
}

int64_t D88Reader::bytesLacking() const {
  if (imageOffset_ < 0 || fileSize_ < 0) return 0;
  int64_t reach = static_cast<int64_t>(imageOffset_) + std::max(imageSize_, 0);
  for (int32_t slot = 0; slot < kTrackSlots; ++slot) {
    int64_t start;
    if (trackPosition(slot, &start)) reach = std::max(reach, start);
  }
  return std::max<int64_t>(reach - fileSize_, 0);
}

void D88Reader::setSectorRange(int32_t firstRecord, int32_t lastRecord) {
  firstRecord_ = firstRecord;
  lastRecord_ = lastRecord;
}

bool D88Reader::trackPosition(int32_t track, int64_t* position) const {
  if (stream_ == nullptr || track < 0 || track >= kTrackSlots) return false;
  const int32_t trackOffset = trackOffsets_[track];
  // Signed comparison: a negative offset passes, and fails later only when
  // it leads before the start of the file.
  if (trackOffset == 0 || trackOffset > imageSize_) return false;
  *position = static_cast<int64_t>(imageOffset_) + trackOffset;
  return *position >= 0;
}

int64_t D88Reader::imageEnd() const {
  return static_cast<int64_t>(imageOffset_) + imageSize_;
}

bool D88Reader::findData(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                         int32_t length, int64_t* position, int32_t* size) {
  int64_t start;
  if (!trackPosition(track, &start)) return false;
  // Each ID byte is compared as a value 0 to 255 with the whole argument, so
  // an argument outside that range matches no record.
  for (const int32_t field : {c, h, r, n}) {
    if (field < 0 || field > 255) return false;
  }
  const uint32_t id = static_cast<uint32_t>(c) |
                      static_cast<uint32_t>(h) << 8 |
                      static_cast<uint32_t>(r) << 16 |
                      static_cast<uint32_t>(n) << 24;
  // A record's status is asked for right after its data (sectorStatus()):
  // the last record found answers without another search.
  if (lastFound_.start == start && lastFound_.id == id && lastFound_.image == selectedIndex_) {
    *position = lastFound_.dataPosition;
    *size = std::min<int32_t>(lastFound_.dataSize, std::max(length, 0));
    return true;
  }
  RecordIndex::Sector sector;
  if (!index_->findSector(start, id, imageEnd(), &sector)) return false;
  lastFound_ = {start, id, selectedIndex_, sector.dataPosition, sector.dataSize};
  *position = sector.dataPosition;
  *size = std::min<int32_t>(sector.dataSize, std::max(length, 0));
  return true;
}

bool D88Reader::containerInPlace() const { return window_->inPlace(); }

int32_t D88Reader::readSector(int32_t track, int32_t c, int32_t h, int32_t r,
                              int32_t n, uint8_t* destination,
                              int32_t length) {
  int64_t position;
  int32_t wanted;
  if (!findData(track, c, h, r, n, length, &position, &wanted) || wanted == 0) return 0;
  return static_cast<int32_t>(
      window_->read(position, destination, static_cast<size_t>(wanted)));
}

const uint8_t* D88Reader::sectorInPlace(int32_t track, int32_t c, int32_t h, int32_t r,
                                        int32_t n, int32_t length) {
  int64_t position;
  int32_t wanted;
  if (length <= 0 || !findData(track, c, h, r, n, length, &position, &wanted) ||
      wanted < length) {
    return nullptr;
  }
  return window_->view(position, static_cast<size_t>(length));
}

int32_t D88Reader::sectorStatus(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n) {
  int64_t position;
  int32_t wanted;
  if (!findData(track, c, h, r, n, 0, &position, &wanted)) return -1;
  uint8_t status;
  const int64_t at = position - kSectorHeaderSize + kRecordStatusOffset;
  return window_->read(at, &status, 1) == 1 ? status : -1;
}

int32_t D88Reader::readSectors(int32_t track, int32_t c, int32_t h, int32_t r,
                               int32_t n, uint8_t* destination,
                               int32_t length) {
  // 128 << 24 already exceeds any length, so larger size codes ask for the
  // whole remainder at once; negative ones match no record in any case.
  const int64_t sectorSize =
      (n >= 0 && n < 24) ? (int64_t{128} << n) : int64_t{INT32_MAX} + 1;
  int32_t done = 0;
  while (done < length) {
    const int32_t chunk =
        static_cast<int32_t>(std::min<int64_t>(sectorSize, length - done));
    if (readSector(track, c, h, r, n, destination + done, chunk) < chunk) {
      return done;
    }
    done += chunk;
    // Only a sector that matched gets here, so c and r are 0 to 255 and
    // track below kTrackSlots: the steps below cannot overflow.
    if (r == lastRecord_) {
      ++track;
      if (h == 0) {
        h = 1;
      } else {
        h = 0;
        ++c;
      }
      r = firstRecord_;
    } else {
      ++r;
    }
  }
  return done;
}

int32_t D88Reader::readRecordHeaders(int32_t track, RecordHeader* destination,
                                     int32_t maxRecords, std::vector<uint8_t>* data) {
  const int32_t stored =
      readRecordsWithin(track, INT64_MAX, destination, nullptr, maxRecords, nullptr);
  // The bytes are read only where they are asked for.
  int64_t position = 0;
  if (data == nullptr || stored == 0 || !trackPosition(track, &position)) return stored;
  for (int32_t k = 0; k < stored; ++k) {
    RecordHeader& record = destination[k];
    const int64_t dataPosition = position + kSectorHeaderSize;
    position = dataPosition + record.dataSize;
    if (record.dataAvailable == 0) continue;
    const size_t at = data->size();
    data->resize(at + static_cast<size_t>(record.dataAvailable));
    const size_t got = window_->read(dataPosition, data->data() + at,
                                     static_cast<size_t>(record.dataAvailable));
    data->resize(at + got);
    record.dataAvailable = static_cast<int32_t>(got);
  }
  return stored;
}

int32_t D88Reader::readRecordsWithin(int32_t track, int64_t span, RecordHeader* destination,
                                     int64_t* dataPositions, int32_t maxRecords, bool* past) {
  if (past != nullptr) *past = false;
  int64_t position;
  if (!trackPosition(track, &position)) return 0;
  const int32_t stored = index_->listRecords(position, span, destination, dataPositions,
                                             std::max(maxRecords, 0), imageEnd(), past);
  // The records of a walk follow one another in the file: each one's data
  // right after its header, the next header right after its data. The
  // file's size says how much of each record's data it holds.
  for (int32_t k = 0; k < stored; ++k) {
    RecordHeader& record = destination[k];
    const int64_t dataPosition = position + kSectorHeaderSize;
    position = dataPosition + record.dataSize;
    record.dataAvailable = static_cast<int32_t>(
        std::min<int64_t>(record.dataSize, std::max<int64_t>(fileSize_ - dataPosition, 0)));
  }
  return stored;
}

int32_t D88Reader::readFile(int64_t position, uint8_t* destination, int32_t length) {
  if (stream_ == nullptr || position < 0 || length <= 0) return 0;
  return static_cast<int32_t>(window_->read(position, destination, static_cast<size_t>(length)));
}

const uint8_t* D88Reader::fileInPlace(int64_t position, int32_t length) {
  if (stream_ == nullptr || position < 0 || length <= 0) return nullptr;
  return window_->view(position, static_cast<size_t>(length));
}

int32_t D88Reader::readIds(int32_t track, uint8_t* destination,
                           int32_t length) {
  int64_t start;
  if (!trackPosition(track, &start)) return 0;
  return 4 * index_->listIds(start, destination, std::max(length, 0) / 4,
                             imageEnd());
}

}  // namespace d88
