// Sector-level access to the images of one D88 container.
//
// A D88Reader finds the images of a container when it is opened, makes one of
// them current at a time, and reads sectors of the current image by track slot
// and sector ID (cylinder C, head H, record R, size code N). It knows nothing of
// file systems and prints nothing: every failure is reported as false or as a
// count of 0.
//
// Typical use:
//   d88::D88Reader reader;
//   if (!reader.open(path)) { ... }
//   for (int32_t i = 0; i < reader.imageCount(); ++i) {
//     reader.selectImage(i);
//     reader.readSectors(...);
//   }
//
// A reader is used by one thread at a time. While a container is open the
// reader holds what it has read of it: a few recently read pieces of the file
// (64 KiB at most; a benign container is read about once, front to back,
// in pieces of 16 KiB), and the sector records that walks have passed (about
// 20 MB at most), so that the cost of many walks over the same records stays
// in proportion to the container's size. Every result is what walking the
// file's bytes gives, as long as the file does not change while it is open;
// a file that does may be seen partly as it was.
#ifndef D88_D88_READER_H_
#define D88_D88_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "d88/d88_format.h"
#include "d88/disk_source.h"

namespace d88 {

class FileWindow;
class RecordIndex;

class D88Reader {
 public:
  // A reader with no container: no images, no current image, media type -1,
  // empty name, sector range 1 to 16.
  D88Reader();
  // Closes the container if one is open.
  ~D88Reader();

  D88Reader(const D88Reader&) = delete;
  D88Reader& operator=(const D88Reader&) = delete;

  // Opens the container at `path` for reading and scans its chain of images:
  // the first image begins at offset 0, each further one at the start of the
  // one before plus that one's image-size field, until a whole header can no
  // longer be read or kMaxImages are counted. A next position that is
  // negative or beyond 2^31 - 1 ends the scan after the image that led there.
  //
  // Any container held before is closed first, and its images and current
  // image are forgotten, whatever the outcome; the sector range is kept.
  //
  // Returns false, holding no container, when the file cannot be opened, when
  // it cannot be read by position (a pipe, a terminal: the reader seeks for
  // every read) or cannot be read at all (a directory, an I/O error). Returns
  // true otherwise, also for a file too short to hold a single image
  // (imageCount() is then 0). A null `path` only closes the container and
  // returns true. Opening blocks where the system's fopen() blocks (a FIFO
  // with no writer); a caller that must never block opens the file itself
  // and hands over the stream.
  // The reader owns the stream until the next open() or its destruction. On
  // Windows `path` is UTF-8, opened through the system's wide-character
  // call, so that a path of any characters opens whatever the code page.
  bool open(const char* path);

  // As open(path), over a stream that the caller has opened for binary
  // reading and not yet read from (the reader turns off its buffering). The
  // reader takes ownership of `stream` in every case: it is closed at once
  // when the open fails, otherwise at the next open() or the reader's
  // destruction. A null `stream` fails like a file that cannot be opened.
  bool openStream(std::FILE* stream);

  // The size of the open container's file in bytes, as found when it was
  // opened; 0 with none, -1 where it cannot be told.
  int64_t fileSize() const { return fileSize_; }
  // Whether the open container is seen in place (sectorInPlace() can give
  // its sectors): a small one, where the system allows, opened after
  // allowInPlace(true).
  bool containerInPlace() const;
  // From the next open on, lets the reader see a small container in place
  // (false, the default: always through copies). A caller that allows it
  // must route SIGBUS to coverUnreadablePage(): a container cut short while
  // it is open raises it where a copy would come back short.
  void allowInPlace(bool allow) { allowInPlace_ = allow; }

  // How many bytes the current image lacks: how far its image-size field,
  // or a track-table entry that refers to track data, reaches past the end
  // of the file (a container cut short, as a download that stopped). 0 when
  // nothing does, or with no current image.
  int64_t bytesLacking() const;

  // The bytes of the file after the end of the chain of images that open()
  // found: from where the last image's size field leads to the end of the
  // file; 0 where it leads to the end or beyond (or to a position the chain
  // cannot take), or with no container. Fewer bytes than a header are an
  // image cut short (trailingImageLacking()); more are bytes the chain does
  // not read as an image (past kMaxImages).
  int64_t trailingBytes() const;
  // How many bytes the trailing bytes lack to be an image: where they are
  // fewer than a header, the header's rest, or, where they hold the size
  // field, what that size reaches past the file; 0 where they are no cut
  // image (none, or a whole header's worth that the chain does not read).
  int64_t trailingImageLacking() const;
  // Whether the file has changed while it was open: its size is no longer
  // the one found by open(), or a page seen in place has been covered with
  // zeros because the file no longer held it. What was read from it may
  // then be partly what it held before.
  bool changedWhileOpen() const;
  // Number of images found by the last open(), 0 to kMaxImages.
  int32_t imageCount() const { return imageCount_; }

  // Index of the current image, or -1 when there is none.
  int32_t selectedIndex() const { return selectedIndex_; }

  // Makes image `index` current: reads its header again and takes its track
  // table, media type, image size and name from it. The previous current image
  // is dropped first, so on failure there is no current image. Returns false
  // when there is no container, when `index` is not below imageCount(), or
  // when the header cannot be read in full.
  bool selectImage(int32_t index);

  // The current image's name: 16 bytes taken from its header up to the first
  // zero byte, zero-filled, and a terminating zero (17 bytes in all). Empty
  // when there is no current image. Valid as long as the reader.
  const char* imageName() const { return name_; }

  // The current image's name field as stored: its first kNameFieldSize
  // bytes, whatever they hold (bytes after a zero included), for a copy of
  // the image that keeps them all. All zero with no current image. Valid as
  // long as the reader.
  const uint8_t* nameField() const { return nameField_; }

  // The current image's media byte, 0 to 255, or -1 with no current image.
  int32_t mediaType() const { return mediaType_; }

  // The current image's write-protect byte, 0 to 255 (0x10 on a protected
  // disk), or -1 with no current image.
  int32_t writeProtect() const { return writeProtect_; }

  // The current image's image-size field as stored (read signed, so it may
  // be negative), or 0 with no current image.
  int32_t imageSize() const { return imageSize_; }

  // Entry `slot` of the current image's track table as stored (read signed,
  // whether or not it refers to track data), or 0 with no current image or
  // for a slot outside 0 to kTrackSlots - 1.
  int32_t trackOffset(int32_t slot) const {
    return slot >= 0 && slot < kTrackSlots ? trackOffsets_[slot] : 0;
  }

  // The record numbers at which readSectors() starts a track and after which
  // it moves on to the next one. Not checked; kept across open() and
  // selectImage() until changed.
  void setSectorRange(int32_t firstRecord, int32_t lastRecord);

  // Reads the first sector record of track slot `track` of the current image
  // whose ID is (c, h, r, n); every field must match, N included. Stores the
  // smaller of its data size and `length` bytes at `destination`, which must
  // hold `length` bytes, and returns how many were stored.
  //
  // Returns 0, leaving `destination` untouched, when there is no current
  // image, when the slot is not in 0 to kTrackSlots - 1 or refers to no track
  // data (offset 0, or beyond the image size), or when no record matches
  // before the walk over the track ends. The walk ends at a record whose
  // sector count is 0, after the record whose index equals its own sector
  // count - 1, at a record header that cannot be read whole, or after 65,535
  // records. When the file ends inside the matching record's data, returns
  // the bytes actually read; the rest of `destination` is untouched.
  int32_t readSector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                     uint8_t* destination, int32_t length);

  // The `length` bytes that readSector() would store, in place: a pointer
  // into the container, valid while it stays open, when the sector is found,
  // its record holds at least `length` bytes and the file holds them, and
  // the container is seen in place (a small one, where the system allows);
  // null otherwise, and then readSector() gives what there is.
  const uint8_t* sectorInPlace(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                               int32_t length);

  // The status byte (0 to 255) of the record that readSector() reads for
  // (c, h, r, n) of track slot `track`; -1 when readSector() finds none, or
  // when the file ends inside the record's header.
  int32_t sectorStatus(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n);
  // Reads `length` bytes from consecutive sectors starting at (c, h, r, n) of
  // track slot `track`, one readSector() per sector of 128 << n bytes (the
  // last one asked only for the remainder). After the last record of the
  // sector range it moves on to the next track slot: record = first record,
  // head 0 -> 1, or head 1 -> 0 and cylinder + 1.
  //
  // Returns the bytes of the whole sectors delivered before the first sector
  // that is missing or comes back short; the short sector's own bytes are
  // stored nonetheless. Bytes of `destination` beyond what was stored are
  // untouched.
  int32_t readSectors(int32_t track, int32_t c, int32_t h, int32_t r,
                      int32_t n, uint8_t* destination, int32_t length);

  // Stores the IDs (C, H, R, N: 4 bytes each) of the sector records of track
  // slot `track` in track order, at most length / 4 of them, and returns the
  // number of bytes stored. Stops after the record whose index equals its own
  // sector count - 1, at a record header that cannot be read whole, or after
  // 65,535 records; unlike readSector() a sector count of 0 does not stop it.
  // Returns 0 under the same track conditions as readSector().
  int32_t readIds(int32_t track, uint8_t* destination, int32_t length);

  // Stores the headers of the sector records of track slot `track`, in track
  // order, as readIds() walks them (the same records, the same end), at most
  // `maxRecords` of them, and returns how many were stored. Returns 0 under
  // the same track conditions as readSector(). How much of a record's data
  // the file holds follows from the file's size; with `data`, the data bytes
  // the file holds of each record stored are appended there, one after the
  // other (dataAvailable bytes each). The walk goes through the record
  // index, as readIds() does: cheap when repeated.
  int32_t readRecordHeaders(int32_t track, RecordHeader* destination, int32_t maxRecords,
                            std::vector<uint8_t>* data = nullptr);

  // The records of the walk readRecordHeaders() makes over track slot
  // `track` that lie within `span` bytes of the track's start, each taking
  // its header and the data its size field gives: stores at most
  // `maxRecords` headers at `destination` (dataAvailable as the file's size
  // gives it) and, unless `dataPositions` is null, the file position of
  // each one's data there (both must hold `maxRecords`), and returns how
  // many. The walk ends
  // before the first record that would pass the span, without looking
  // further, so that its cost is in proportion to the bytes it takes;
  // *past (unless null) tells whether it ended so. Returns 0, *past false,
  // under the same track conditions as readSector().
  int32_t readRecordsWithin(int32_t track, int64_t span, RecordHeader* destination,
                            int64_t* dataPositions, int32_t maxRecords, bool* past);

  // The open file's bytes whatever they hold, for a source of another form
  // that reads the same file (a plain sector image, plain_image.h): stores
  // up to `length` bytes from `position` at `destination` and returns how
  // many the file holds there. 0 with no container, or for a position
  // outside the file.
  int32_t readFile(int64_t position, uint8_t* destination, int32_t length);
  // The `length` bytes at `position` in place, as sectorInPlace() gives
  // them; null unless the container is seen in place and holds them all.
  const uint8_t* fileInPlace(int64_t position, int32_t length);

 private:
  // Drops the current image: no track table, size, media type or name.
  void clearImage();
  // Finds the record readSector() reads: stores its data's file position
  // and min(its data size, length) in *size; false when there is none.
  bool findData(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n, int32_t length,
                int64_t* position, int32_t* size);
  // Stores the file position of the first record of track slot `track`;
  // false when the slot refers to no track data of the current image.
  bool trackPosition(int32_t track, int64_t* position) const;
  // The file position just past the current image, where reading ahead
  // stops.
  int64_t imageEnd() const;

  std::FILE* stream_;
  // Where the chain of images ended (-1: at or past the end of the file, or
  // at a position it cannot reach), and the size field of the header found
  // cut there, when the bytes hold it (-1 otherwise).
  int64_t chainEnd_ = -1;
  // The record findData() found last: where its track starts, its ID, the
  // image it was found in, and where it lies (what the file held then).
  struct LastFound {
    int64_t start = -1;
    uint32_t id = 0;
    int32_t image = -1;
    int64_t dataPosition = 0;
    uint16_t dataSize = 0;
  };
  LastFound lastFound_;
  int64_t cutImageSize_ = -1;
  uint64_t coveredAtOpen_ = 0;
  int32_t selectedIndex_;
  int32_t imageCount_;
  bool allowInPlace_ = false;
  int64_t fileSize_;
  int32_t firstRecord_;
  int32_t lastRecord_;
  int32_t imageOffsets_[kMaxImages];
  int32_t imageSize_;
  int32_t imageOffset_;
  int32_t trackOffsets_[kTrackSlots];
  int32_t mediaType_;
  int32_t writeProtect_;
  char name_[kNameSize + 1];
  uint8_t nameField_[kNameFieldSize];
  // The container's bytes as read, in a few large pieces.
  std::unique_ptr<FileWindow> window_;
  // The sector records walked so far in this container.
  std::unique_ptr<RecordIndex> index_;
};

// Where the system lets the reader see a small container's bytes in place
// (a mapping, on POSIX systems) rather than copy them, a file cut short
// while it is open leaves pages that cannot be read: touching one raises
// SIGBUS. A program's SIGBUS handler calls this with the faulting address:
// true when the address lay in such a mapping, which now reads as zeros
// there, so that the handler can return and the read is made again; false
// otherwise (the signal is someone else's). Safe to call from a signal
// handler.
bool coverUnreadablePage(const void* address);

// Whether any of the `size` bytes at `bytes`, a container's bytes seen in
// place (D88Reader::sectorInPlace(), fileInPlace()), lies where the file had
// lost them when they were looked at: on or past the lowest page of its
// mapping that coverUnreadablePage() covered with zeros. The bytes there are
// zeros, not the container's. False for bytes in no container seen in
// place, and wherever nothing has been covered. Cheap: no system call.
bool lostInPlace(const uint8_t* bytes, size_t size);

}  // namespace d88

#endif  // D88_D88_READER_H_
