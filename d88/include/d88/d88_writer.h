// Writes D88 containers: the layout of d88_format.h, which the reader reads.
//
// A D88Writer writes a container as a whole, image after image, streaming:
// for each image the caller gives its header fields and how many records
// and data bytes each track slot will hold (the header's image size and
// track offsets follow from these alone), then every record, track slot by
// track slot in slot order and in track order within a slot. Only one
// record's data passes through the writer at a time, so a container of any
// size is written in little memory.
//
// The records are written as given: IDs of any cylinder and head, duplicate
// IDs, records out of order, data shorter or longer than the size code says,
// deleted marks, statuses and sector counts that disagree with the track all
// stay as they are. A track's offset is where its first record starts; a
// slot of no records gets offset 0.
//
// The writer prints nothing and opens no file: every byte goes to the sink
// the caller gives, which puts it wherever it likes (a temporary file put in
// place when whole, a buffer). Every failure is reported as false; after
// one, every further call fails too.
//
// Typical use:
//   d88::D88Writer writer(sink);
//   writer.beginImage(fields, tracks);
//   for (each slot, each record) writer.writeRecord(header, data);
//   writer.endImage();
#ifndef D88_D88_WRITER_H_
#define D88_D88_WRITER_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "d88/d88_format.h"
#include "d88/disk_source.h"

namespace d88 {

// Where a writer's bytes go, in order.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Takes the `size` bytes at `bytes` (valid for the call only); false when
  // they cannot be taken, which fails the writer.
  virtual bool write(const uint8_t* bytes, size_t size) = 0;
};

// The header fields of one image, as they are stored.
struct ImageFields {
  // The whole name field: the name, zero-filled, and a zero after a name of
  // 16 bytes (a copied field keeps whatever its bytes hold).
  std::array<uint8_t, kNameFieldSize> name{};
  uint8_t writeProtect = 0;  // 0, or kWriteProtected
  uint8_t mediaType = kMedia2D;
};

// What one track slot of an image will hold: its records and the data bytes
// of them all (without their 16-byte headers). No records: no track (offset
// 0), unless `empty`: a track of no records, as a copied image may hold one,
// whose offset is the image's end. A walk over records runs until a sector
// count or the end of the file stops it, so such a track reads as one of
// no records only in the container's last image; in any other the walk
// reads on into the next image's header.
struct TrackSize {
  int32_t records = 0;
  int64_t dataBytes = 0;
  bool empty = false;
};

using TrackSizes = std::array<TrackSize, kTrackSlots>;

// The bytes of an image of `tracks`: its header and every record with its
// header; -1 when a count is negative, a slot holds more than
// kMostTrackRecords records or more data than they can give, or the image
// would not fit a D88 image-size field (2^31 - 1 bytes).
int64_t imageBytes(const TrackSizes& tracks);

class D88Writer {
 public:
  // A writer to `sink`, which stays owned by the caller and must outlive it.
  explicit D88Writer(ByteSink& sink) : sink_(sink) {}

  D88Writer(const D88Writer&) = delete;
  D88Writer& operator=(const D88Writer&) = delete;

  // Begins the next image: writes its header (name, write protect, media,
  // image size, track table). False, writing nothing, when an image is
  // still being written, kMaxImages are written already, or imageBytes()
  // refuses `tracks`; false too when the sink fails.
  bool beginImage(const ImageFields& fields, const TrackSizes& tracks);

  // Writes the next record of the image begun: its 16-byte header (the
  // fields of `header`, its data size dataSize; dataAvailable is not
  // looked at) and the dataSize bytes at `data` (null only for 0 bytes).
  // The record goes to the first slot whose records are not all written.
  // False, writing nothing, with no image begun, when every record of the
  // image is written, or when the data would overrun its slot's data bytes;
  // false too when the sink fails.
  bool writeRecord(const RecordHeader& header, const uint8_t* data);

  // Ends the image begun. False when no image is begun or some of its
  // records or data bytes are not written (the container is then not whole).
  bool endImage();

  // The images ended so far.
  int32_t imagesWritten() const { return images_; }
  // Whether a call has failed.
  bool failed() const { return failed_; }

 private:
  // Sends bytes to the sink; false (and failed) when it refuses them.
  bool send(const uint8_t* bytes, size_t size);
  // Fails the writer; returns false.
  bool fail();
  // Moves past the slots whose records are all written.
  void skipFullSlots();

  ByteSink& sink_;
  bool failed_ = false;
  bool inImage_ = false;
  int32_t images_ = 0;
  TrackSizes tracks_{};
  int32_t slot_ = 0;           // the slot the next record goes to
  int32_t slotRecords_ = 0;    // records written to it
  int64_t slotDataBytes_ = 0;  // data bytes written to it
};

}  // namespace d88

#endif  // D88_D88_WRITER_H_
