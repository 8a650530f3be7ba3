// A plain sector image as a disk source (disk_source.h): a file that holds a
// disk's sectors alone, one after the other, as most disks of these machines
// circulate besides D88 (.2d, .hdm, .xdf, .dsk). It has one image, no header
// fields and no record headers: its geometry says where each sector lies.
//
// Cylinder-major order: track t = cylinder x heads + head holds records 1 to
// S of the geometry's size, record r at byte (t x S + r - 1) x size. Cylinder
// c, head h lies in track slot 2c + h (a single-sided disk uses the even
// slots alone), and each record's ID is (c, h, r, N).
#ifndef D88_PLAIN_IMAGE_H_
#define D88_PLAIN_IMAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "d88/d88_reader.h"
#include "d88/disk_source.h"

namespace d88 {


// The geometries of the plain images whose size is `size`, in the order in
// which they are offered to the file systems (the one more often met
// first); none for a size of no known image.
std::vector<PlainGeometry> plainGeometriesOfSize(int64_t size);

// The largest plain image read (4 MiB): well above every floppy disk of
// these machines (1.44 MB), and a bound on what a geometry given for a
// small file makes a reader hold and write.
constexpr int64_t kMostPlainImageBytes = int64_t{4} << 20;

// Reads "CxHxSxN" (decimal; N the bytes per sector, 128 to 16384, a power of
// two; 1 to 82 cylinders, 1 or 2 heads, 1 to 255 sectors; at most
// kMostPlainImageBytes in all) into *geometry. False, leaving *geometry
// untouched, for any other text.
bool parsePlainGeometry(const std::string& text, PlainGeometry* geometry);

// The file open in `file` read as a plain image in each of `layouts`, the
// first selected with the image; with no layout it holds an image that
// cannot be selected, and every read finds nothing. `file` stays owned by the
// caller and must outlive the source; only its bytes are read
// (D88Reader::readFile), whatever the reader took its images to be. A file
// shorter than the geometry lacks the rest: the records it does not reach
// are not on their tracks, one it reaches in part is held short.
class PlainImage : public DiskSource {
 public:
  PlainImage(D88Reader& file, std::vector<PlainGeometry> layouts)
      : file_(file), layouts_(std::move(layouts)) {}

  SourceKind kind() const override { return SourceKind::kPlain; }
  int32_t imageCount() const override { return 1; }
  int32_t selectedIndex() const override { return selected_ ? 0 : -1; }
  bool selectImage(int32_t index) override;
  bool hasHeader() const override { return false; }
  const char* imageName() const override { return ""; }
  int32_t mediaType() const override { return -1; }
  int32_t writeProtect() const override { return -1; }
  int32_t imageSize() const override;
  int64_t bytesLacking() const override;
  int64_t fileSize() const override { return file_.fileSize(); }
  bool inPlace() const override { return file_.containerInPlace(); }
  bool hasTrack(int32_t slot) const override;
  int32_t recordIds(int32_t slot, RecordId* destination, int32_t most) override;
  int32_t recordHeaders(int32_t slot, RecordHeader* destination, int32_t most,
                        std::vector<uint8_t>* data = nullptr) override;
  int32_t readRecord(int32_t slot, const RecordId& id, uint8_t* destination,
                     int32_t length) override;
  const uint8_t* recordInPlace(int32_t slot, const RecordId& id, int32_t length) override;
  int32_t layoutCount() const override { return static_cast<int32_t>(layouts_.size()); }
  int32_t selectedLayout() const override { return layout_; }
  bool selectLayout(int32_t layout) override;

  bool layoutGeometry(PlainGeometry* geometry) const override;

  // The geometry of the selected layout.
  const PlainGeometry& geometry() const { return layouts_[static_cast<size_t>(layout_)]; }

 private:
  // The file position of track slot `slot`'s first record; false for a slot
  // outside the geometry or with no current image.
  bool trackStart(int32_t slot, int64_t* position) const;
  // The records of slot `slot` that the file reaches.
  int32_t recordsHeld(int32_t slot) const;
  // The file position of the record of slot `slot` whose ID is `id`; false
  // when the track holds none.
  bool recordPosition(int32_t slot, const RecordId& id, int64_t* position) const;

  D88Reader& file_;
  std::vector<PlainGeometry> layouts_;
  int32_t layout_ = 0;
  bool selected_ = false;
};

}  // namespace d88

#endif  // D88_PLAIN_IMAGE_H_
