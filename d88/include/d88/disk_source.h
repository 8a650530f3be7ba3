// What a file system reads of a disk, whatever file the disk comes from: the
// images the file holds; for the selected image its tracks, each track's
// record headers and a record's data by its ID; and the header fields where
// the file has them. A D88 container (d88_source.h) and a plain sector image
// (plain_image.h) are both read through this one interface.
//
// Track slots are numbered as a D88 track table numbers them: slot 2c + h is
// cylinder c, head h, 0 to kTrackSlots - 1. A record is found by the ID its
// header holds (C, H, R, N), which a damaged or copy-protected disk may give
// other values than its slot's cylinder and head.
//
// A source prints nothing and knows no file system. It is used by one thread
// at a time.
#ifndef D88_DISK_SOURCE_H_
#define D88_DISK_SOURCE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "d88/d88_format.h"

namespace d88 {

// The ID of a sector record: cylinder C, head H, record R, size code N (the
// nominal size is 128 << N bytes).
struct RecordId {
  uint8_t c = 0, h = 0, r = 0, n = 0;

  friend bool operator==(const RecordId& a, const RecordId& b) {
    return a.c == b.c && a.h == b.h && a.r == b.r && a.n == b.n;
  }
  friend bool operator!=(const RecordId& a, const RecordId& b) { return !(a == b); }
};

// The status byte that marks a record as imaged cleanly with a deleted-data
// mark: no read error.
constexpr uint8_t kDeletedDataStatus = 0x10;

// Whether a record's status byte marks a read error when the disk was
// imaged (a CRC error, a missing address mark): any status but 0 and the
// deleted-data mark. The data the record holds is then what the controller
// gave, not what the disk held.
constexpr bool isReadError(int32_t status) { return status > 0 && status != kDeletedDataStatus; }

// The header of one sector record, as stored, and how much of its data the
// file holds.
struct RecordHeader {
  uint8_t c = 0, h = 0, r = 0, n = 0;  // its ID
  uint16_t sectorCount = 0;  // the records of its track, as it says
  uint8_t density = 0;       // 0x00 double density, 0x40 single
  uint8_t deleted = 0;       // 0x10: a deleted-data mark
  uint8_t status = 0;        // the controller's status when imaged; 0 when read cleanly
  uint16_t dataSize = 0;     // the data bytes that follow, as it says
  // The data bytes the file holds: dataSize, or fewer where the file ends.
  int32_t dataAvailable = 0;

  RecordId id() const { return {c, h, r, n}; }
};

// The cylinder and head of a track slot.
struct TrackAddress {
  int32_t cylinder = 0;
  int32_t head = 0;
};

// A geometry of records 1 to `sectors`, all of one size, on every track of
// `cylinders` x `heads`: what a plain sector image is read in.
struct PlainGeometry {
  int32_t cylinders = 0;
  int32_t heads = 0;
  int32_t sectors = 0;   // records per track, numbered from 1
  int32_t sizeCode = 0;  // N: records of 128 << N bytes

  int32_t sectorSize() const { return 128 << sizeCode; }
  // The bytes the whole disk takes.
  int64_t bytes() const {
    return int64_t{cylinders} * heads * sectors * sectorSize();
  }
  // "CxHxSxN": cylinders, heads, sectors per track and bytes per sector.
  std::string text() const;
};

// What kind of file a source reads.
enum class SourceKind {
  kD88,    // a D88 container: images with headers and track tables
  kPlain,  // a plain sector image: the sectors alone, in order
};

class DiskSource {
 public:
  virtual ~DiskSource() = default;

  virtual SourceKind kind() const = 0;

  // The images the file holds, and the current one (-1 for none).
  virtual int32_t imageCount() const = 0;
  virtual int32_t selectedIndex() const = 0;
  // Makes image `index` current; false, with no current image, when there
  // is no such image or it cannot be read.
  virtual bool selectImage(int32_t index) = 0;

  // Whether the current image has header fields (name, media,
  // write protect): a D88 image has, a plain image has none.
  virtual bool hasHeader() const = 0;
  // The current image's name, up to 16 bytes and a terminating zero, valid as
  // long as the source; empty where there is none.
  virtual const char* imageName() const = 0;
  // The current image's media byte and write-protect byte (0x10 protected),
  // 0 to 255; -1 with no current image or where the source has none.
  virtual int32_t mediaType() const = 0;
  virtual int32_t writeProtect() const = 0;
  // The current image's size in bytes as the source gives it (a D88 image's
  // size field, read signed; a plain image's geometry); 0 with none.
  virtual int32_t imageSize() const = 0;
  // How many bytes the current image lacks: how far it reaches past the end
  // of the file (a file cut short). 0 when nothing does.
  virtual int64_t bytesLacking() const = 0;
  // The size of the file in bytes; -1 where it cannot be told.
  virtual int64_t fileSize() const = 0;
  // Whether recordInPlace() can give records where they lie.
  virtual bool inPlace() const = 0;

  // Whether track slot `slot` of the current image refers to track data;
  // false for a slot outside 0 to kTrackSlots - 1.
  virtual bool hasTrack(int32_t slot) const = 0;
  // The cylinder and head of track slot `slot`.
  static TrackAddress trackAddress(int32_t slot) { return {slot / 2, slot % 2}; }

  // Stores the IDs of the records of track slot `slot`, in track order, at
  // most `most` of them; returns how many were stored (0 for a slot with no
  // track).
  virtual int32_t recordIds(int32_t slot, RecordId* destination, int32_t most) = 0;
  // Stores the headers of the same records, at most `most`; returns how many.
  // With `data`, the data bytes the file holds of each record stored are
  // appended there, one after the other (dataAvailable bytes each).
  virtual int32_t recordHeaders(int32_t slot, RecordHeader* destination, int32_t most,
                                std::vector<uint8_t>* data = nullptr) = 0;
  // The headers of every record recordHeaders() walks on slot `slot` (at
  // most kMostTrackRecords), stored in *headers, resized to their count,
  // which is returned; with `data`, their data appended there as
  // recordHeaders() appends it. *headers grows with the tracks it is given:
  // memory in proportion to them, not to the largest track there can be.
  int32_t trackHeaders(int32_t slot, std::vector<RecordHeader>* headers,
                       std::vector<uint8_t>* data = nullptr);

  // Reads the data of the first record of track slot `slot` whose ID is
  // `id`: stores the smaller of its data size and `length` bytes at
  // `destination` (which must hold `length` bytes) and returns how many. 0,
  // leaving `destination` untouched, when there is no such record; fewer
  // where the file ends inside its data.
  virtual int32_t readRecord(int32_t slot, const RecordId& id, uint8_t* destination,
                             int32_t length) = 0;
  // The `length` bytes readRecord() would store, in place: a pointer valid
  // while the file stays open, when the record is found, holds at least
  // `length` bytes and the source sees the file in place; null otherwise.
  virtual const uint8_t* recordInPlace(int32_t slot, const RecordId& id, int32_t length) = 0;
  // The status byte of the record readRecord() reads for `id` (the
  // controller's status when the disk was imaged), 0 to 255; -1 when there
  // is no such record. 0 where the source keeps no status (a plain image).
  virtual int32_t recordStatus(int32_t slot, const RecordId& id) {
    (void)slot;
    (void)id;
    return 0;
  }

  // The layouts the current image may be read in: one for a D88 image, one
  // for each geometry that a plain image's size fits. Selecting one changes
  // the tracks and records the image shows; the first is selected when an
  // image is.
  virtual int32_t layoutCount() const { return 1; }
  virtual int32_t selectedLayout() const { return 0; }
  virtual bool selectLayout(int32_t layout) { return layout == 0; }
  // Stores in *geometry the geometry the selected layout reads the image in,
  // where the source fixes one (a plain image); false, leaving it untouched,
  // where the tracks say it themselves (a D88 image).
  virtual bool layoutGeometry(PlainGeometry* geometry) const {
    (void)geometry;
    return false;
  }

  // The record of slot `slot` numbered `record` of size code `sizeCode`, with
  // the cylinder and head of its slot, as a disk's own format puts it: read
  // as readRecord() reads it. 0 for a record or size code outside 0 to 255.
  int32_t readSector(int32_t slot, int32_t record, int32_t sizeCode, uint8_t* destination,
                     int32_t length);
  // As recordInPlace() for the same record.
  const uint8_t* sectorInPlace(int32_t slot, int32_t record, int32_t sizeCode, int32_t length);
  // Whether the same record is there and its status marks a read error
  // (isReadError).
  bool sectorReadError(int32_t slot, int32_t record, int32_t sizeCode);
  // The ID readSector() looks for; false where a field is outside 0 to 255.
  static bool slotRecordId(int32_t slot, int32_t record, int32_t sizeCode, RecordId* id);
};

}  // namespace d88

#endif  // D88_DISK_SOURCE_H_
