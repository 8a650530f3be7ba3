// A D88 container as a disk source (disk_source.h), read through a
// D88Reader, and the check that tells a D88 container from any other file.
#ifndef D88_D88_SOURCE_H_
#define D88_D88_SOURCE_H_

#include <cstdint>
#include <vector>

#include "d88/d88_reader.h"
#include "d88/disk_source.h"

namespace d88 {

// Whether the container open in `reader` is a D88 container: it holds an
// image (the file is at least one header long), the first image's size
// field, read signed, is at least a header, and the smallest positive entry
// among entries 0 to 159 of its track table (read signed) is 0x2B0 or 0x2A0,
// where the first track follows a table of 164 or of 160 entries, or there
// is none (a blank disk). Every writer of the format puts the first track
// right after the table, so a text file, an archive or a plain sector image
// fails here. Later images are not looked at. Leaves no image selected.
bool isD88Container(D88Reader& reader);

// The images of the container open in `reader`, which stays owned by the
// caller and must outlive the source. A slot refers to track data as the
// reader's reads take it (an offset other than 0, not beyond the image's
// size field).
class D88Source : public DiskSource {
 public:
  explicit D88Source(D88Reader& reader) : reader_(reader) {}

  SourceKind kind() const override { return SourceKind::kD88; }
  int32_t imageCount() const override { return reader_.imageCount(); }
  int32_t selectedIndex() const override { return reader_.selectedIndex(); }
  bool selectImage(int32_t index) override { return reader_.selectImage(index); }
  bool hasHeader() const override { return reader_.selectedIndex() >= 0; }
  const char* imageName() const override { return reader_.imageName(); }
  int32_t mediaType() const override { return reader_.mediaType(); }
  int32_t writeProtect() const override { return reader_.writeProtect(); }
  int32_t imageSize() const override { return reader_.imageSize(); }
  int64_t bytesLacking() const override { return reader_.bytesLacking(); }
  int64_t fileSize() const override { return reader_.fileSize(); }
  bool inPlace() const override { return reader_.containerInPlace(); }
  bool hasTrack(int32_t slot) const override;
  // The record index's walk (D88Reader::readIds): cheap when repeated.
  int32_t recordIds(int32_t slot, RecordId* destination, int32_t most) override;
  int32_t recordHeaders(int32_t slot, RecordHeader* destination, int32_t most,
                        std::vector<uint8_t>* data = nullptr) override {
    return reader_.readRecordHeaders(slot, destination, most, data);
  }
  int32_t readRecord(int32_t slot, const RecordId& id, uint8_t* destination,
                     int32_t length) override {
    return reader_.readSector(slot, id.c, id.h, id.r, id.n, destination, length);
  }
  const uint8_t* recordInPlace(int32_t slot, const RecordId& id, int32_t length) override {
    return reader_.sectorInPlace(slot, id.c, id.h, id.r, id.n, length);
  }
  int32_t recordStatus(int32_t slot, const RecordId& id) override {
    return reader_.sectorStatus(slot, id.c, id.h, id.r, id.n);
  }

 private:
  D88Reader& reader_;
  std::vector<uint8_t> ids_;
};

}  // namespace d88

#endif  // D88_D88_SOURCE_H_
