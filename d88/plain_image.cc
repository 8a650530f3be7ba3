/*
 * Finds a plain image's sectors by arithmetic: the selected geometry turns a slot and record
 * number into a byte position, and the D88Reader gives the bytes there. Geometries come from a
 * table keyed by exact size or from a parsed text. An image must be selected before a track or
 * record is found; trackStart() checks that along with the slot, and the record lookups rest on
 * it. How many records a track shows depends on the file's size as well as the geometry.
 */
#include "d88/plain_image.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace d88 {

namespace {

// The geometries of the plain images met, by size; where one size fits
// several, the one more often met comes first.
constexpr struct {
  // The whole image in bytes, the product of its geometry: 40 x 2 x 16 x 256 = 327680.
  int64_t size;
  PlainGeometry geometry;
} kPlainGeometries[] = {
    {327680, {40, 2, 16, 1}},   // X1, PC-8801 2D: 256-byte records
    {327680, {40, 2, 8, 2}},    // MS-DOS 320 KB
    {327680, {80, 1, 8, 2}},    // single-sided 3.5-inch
    {655360, {80, 2, 16, 1}},   // 2DD of 256-byte records
    {655360, {80, 2, 8, 2}},    // PC-98 and MS-DOS 640 KB
    {737280, {80, 2, 9, 2}},    // MSX and MS-DOS 720 KB
    {368640, {40, 2, 9, 2}},    // MS-DOS 360 KB
    {368640, {80, 1, 9, 2}},    // MSX single-sided 360 KB
    {409600, {40, 2, 5, 3}},    // the fixed geometry
    {163840, {40, 1, 8, 2}},    // MS-DOS 160 KB
    {184320, {40, 1, 9, 2}},    // MS-DOS 180 KB
    {1261568, {77, 2, 8, 3}},   // PC-98 2HD
    {1228800, {80, 2, 15, 2}},  // 1.2 MB 2HC
    {1474560, {80, 2, 18, 2}},  // 1.44 MB
    {1025024, {77, 2, 26, 1}},  // 8-inch 2HD of 256-byte records
};

// The largest cylinder a track table of 164 slots holds.
constexpr int32_t kMostCylinders = kTrackSlots / 2;

// Reads a decimal number of 1 to 5 digits at *at, moving past it.
bool number(const std::string& text, size_t* at, int32_t* value) {
  const size_t start = *at;
  int32_t result = 0;
  // Five digits at most keep the result within 99999, so it cannot overflow.
  while (*at < text.size() && *at - start < 5 && text[*at] >= '0' && text[*at] <= '9') {
    result = result * 10 + (text[*at] - '0');
    ++*at;
  }
  // A digit still standing here is a sixth one: "00040" gives 40, "000040" is refused.
  if (*at == start || (*at < text.size() && text[*at] >= '0' && text[*at] <= '9')) return false;
  *value = result;
  return true;
}

}  // namespace

std::vector<PlainGeometry> plainGeometriesOfSize(int64_t size) {
  std::vector<PlainGeometry> geometries;
  // Table order is kept, since a caller takes the first match as the preferred one.
  for (const auto& known : kPlainGeometries) {
    if (known.size == size) geometries.push_back(known.geometry);
  }
  return geometries;
}

bool parsePlainGeometry(const std::string& text, PlainGeometry* geometry) {
  int32_t values[4];
  size_t at = 0;
  for (int k = 0; k < 4; ++k) {
    if (k > 0 && (at >= text.size() || (text[at] != 'x' && text[at] != 'X'))) return false;
    if (k > 0) ++at;
    if (!number(text, &at, &values[k])) return false;
  }
  if (at != text.size()) return false;
  PlainGeometry g;
  g.cylinders = values[0];
  g.heads = values[1];
  g.sectors = values[2];
  g.sizeCode = -1;
  // 256 gives N = 1; a size such as 100 matches no power and leaves -1, which is refused below.
  for (int32_t n = 0; n <= 7; ++n) {
    if (values[3] == 128 << n) g.sizeCode = n;
  }
  // The order matters: bytes() shifts by sizeCode, so it is reached only once that is known not to
  // be negative. 8x2x16x16384 is exactly 4 MiB and passes; 9 cylinders of the same do not.
  if (g.cylinders < 1 || g.cylinders > kMostCylinders || g.heads < 1 || g.heads > 2 ||
      g.sectors < 1 || g.sectors > 255 || g.sizeCode < 0 || g.bytes() > kMostPlainImageBytes) {
    return false;
  }
  *geometry = g;
  return true;
}

bool PlainImage::selectImage(int32_t index) {
  // With no layouts nothing is ever selected, which keeps geometry() from indexing an empty
  // vector.
  selected_ = index == 0 && !layouts_.empty();
  layout_ = 0;
  return selected_;
}

bool PlainImage::layoutGeometry(PlainGeometry* geometry) const {
  if (!selected_) return false;
  *geometry = this->geometry();
  return true;
}

bool PlainImage::selectLayout(int32_t layout) {
  // A refused layout leaves the selected one in place.
  if (!selected_ || layout < 0 || layout >= layoutCount()) return false;
  layout_ = layout;
  return true;
}

int32_t PlainImage::imageSize() const {
  // At most 82 x 2 x 255 x 16384 bytes: within 32 bits whatever the layout.
  return selected_ ? static_cast<int32_t>(geometry().bytes()) : 0;
}

int64_t PlainImage::bytesLacking() const {
  // An unknown size is -1, which the subtraction would count as a lack of one byte more than the
  // whole image.
  if (!selected_ || fileSize() < 0) return 0;
  return std::max<int64_t>(geometry().bytes() - fileSize(), 0);
}

bool PlainImage::trackStart(int32_t slot, int64_t* position) const {
  if (!selected_ || slot < 0 || slot >= kTrackSlots) return false;
  const PlainGeometry& g = geometry();
  const TrackAddress address = trackAddress(slot);
  // On a single-sided geometry this turns away every odd slot, whose head is 1.
  if (address.cylinder >= g.cylinders || address.head >= g.heads) return false;
  // Tracks are packed in the file, unlike slots: with one head, slot 6 is cylinder 3 and track 3,
  // so at 8 records of 512 bytes it starts at byte 12288.
  const int64_t track = int64_t{address.cylinder} * g.heads + address.head;
  *position = track * g.sectors * g.sectorSize();
  return true;
}

int32_t PlainImage::recordsHeld(int32_t slot) const {
  int64_t start;
  if (!trackStart(slot, &start)) return 0;
  // Zero when the file ends before the track, or when its size is unknown.
  const int64_t held = std::max<int64_t>(fileSize() - start, 0);
  const int64_t size = geometry().sectorSize();
  // A record the file reaches in part is on the track, held short.
  return static_cast<int32_t>(std::min<int64_t>((held + size - 1) / size, geometry().sectors));
}

bool PlainImage::hasTrack(int32_t slot) const { return recordsHeld(slot) > 0; }

int32_t PlainImage::recordHeaders(int32_t slot, RecordHeader* destination, int32_t most,
                                  std::vector<uint8_t>* data) {
  int64_t start;
  if (!trackStart(slot, &start)) return 0;
  const PlainGeometry& g = geometry();
  const TrackAddress address = trackAddress(slot);
  // A negative `most` stores nothing.
  const int32_t count = std::min(recordsHeld(slot), std::max(most, 0));
  for (int32_t k = 0; k < count; ++k) {
    RecordHeader& record = destination[k];
    record = RecordHeader();
    record.c = static_cast<uint8_t>(address.cylinder);
    record.h = static_cast<uint8_t>(address.head);
    record.r = static_cast<uint8_t>(k + 1);
    record.n = static_cast<uint8_t>(g.sizeCode);
    record.sectorCount = static_cast<uint16_t>(g.sectors);
    record.dataSize = static_cast<uint16_t>(g.sectorSize());
    const int64_t position = start + int64_t{k} * g.sectorSize();
    record.dataAvailable = static_cast<int32_t>(
        std::min<int64_t>(g.sectorSize(), std::max<int64_t>(fileSize() - position, 0)));
    if (data != nullptr) {
      // An offset, not a pointer, because the resize may move the buffer.
      const size_t at = data->size();
      data->resize(at + static_cast<size_t>(record.dataAvailable));
      const int32_t got = file_.readFile(position, data->data() + at, record.dataAvailable);
      // The read may give fewer bytes than the size promised; trimming both the buffer and
      // dataAvailable keeps each record's bytes findable by adding up the counts.
      data->resize(at + static_cast<size_t>(got));
      record.dataAvailable = got;
    }
  }
  return count;
}

int32_t PlainImage::recordIds(int32_t slot, RecordId* destination, int32_t most) {
  // Checked here and not left to recordsHeld(), because geometry() is used first.
  if (!selected_) return 0;
  const PlainGeometry& g = geometry();
  const TrackAddress address = trackAddress(slot);
  const int32_t count = std::min(recordsHeld(slot), std::max(most, 0));
  for (int32_t k = 0; k < count; ++k) {
    destination[k] = {static_cast<uint8_t>(address.cylinder), static_cast<uint8_t>(address.head),
                      static_cast<uint8_t>(k + 1), static_cast<uint8_t>(g.sizeCode)};
  }
  return count;
}

bool PlainImage::recordPosition(int32_t slot, const RecordId& id, int64_t* position) const {
  int64_t start;
  if (!trackStart(slot, &start)) return false;
  const PlainGeometry& g = geometry();
  const TrackAddress address = trackAddress(slot);
  // R is held against the records the file reaches, not the geometry's count, so a record cut
  // short is still found and one wholly past the end is not.
  if (id.c != address.cylinder || id.h != address.head || id.n != g.sizeCode || id.r < 1 ||
      id.r > recordsHeld(slot)) {
    return false;
  }
  *position = start + int64_t{id.r - 1} * g.sectorSize();
  return true;
}

int32_t PlainImage::readRecord(int32_t slot, const RecordId& id, uint8_t* destination,
                               int32_t length) {
  int64_t position;
  if (length <= 0 || !recordPosition(slot, id, &position)) return 0;
  // Capped at one record, so that a longer request does not run on into the next sector.
  return file_.readFile(position, destination, std::min(length, geometry().sectorSize()));
}

const uint8_t* PlainImage::recordInPlace(int32_t slot, const RecordId& id, int32_t length) {
  int64_t position;
  // geometry() is consulted only after recordPosition() has shown that an image is selected. A
  // length past the record is refused, as the bytes after it belong to another.
  if (length <= 0 || !recordPosition(slot, id, &position) || length > geometry().sectorSize()) {
    return nullptr;
  }
  return file_.fileInPlace(position, length);
}

}  // namespace d88
