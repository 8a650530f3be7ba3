/*
 * Recognises and reads disks of 80 tracks of 16 records, for the file systems that share this
 * layout. The checks judge an image by its record ids alone, while readTwoDRecord and
 * readTwoDRecords fetch contents straight from the source. TwoDVolume instead keeps a copy of the
 * whole disk, so load has to run before its other methods have bytes to give. The field functions
 * turn raw directory names into entries.
 */
#include "fs/two_d.h"

#include "d88fs/file_system.h"

namespace d88fs {

namespace {

// The slots a 2D disk's 40 cylinders of 2 heads use.
constexpr int32_t kTwoDSlots = 80;

}  // namespace

namespace {

// Whether `ids` (`count` of them) hold records 1 to 16 of size code 1.
bool holdsEveryRecord(const d88::RecordId* ids, int32_t count) {
  // Indexed by record number, so element 0 goes unused; the order of the ids and repeated ids make
  // no difference.
  bool present[kTwoDRecordsPerTrack + 1] = {};
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t record = ids[i].r;
    if (record >= 1 && record <= kTwoDRecordsPerTrack && ids[i].n == kTwoDSizeCode) {
      present[record] = true;
    }
  }
  for (int32_t record = 1; record <= kTwoDRecordsPerTrack; ++record) {
    if (!present[record]) return false;
  }
  return true;
}

}  // namespace

bool isTwoDImage(d88::DiskSource& source) {
  d88::RecordId ids[kMostIdsLookedAt];
  const int32_t count = source.recordIds(0, ids, kMostIdsLookedAt);
  // A full array may mean that the track has more ids, so the image is refused rather than judged
  // on part of them.
  if (count == kMostIdsLookedAt) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (ids[i].r > kTwoDRecordsPerTrack) return false;
  }
  if (!holdsEveryRecord(ids, count)) return false;
  for (int32_t slot = kTwoDSlots; slot < d88::kTrackSlots; ++slot) {
    if (source.hasTrack(slot)) return false;
  }
  return true;
}

bool holdsTwoDTrack(d88::DiskSource& source, int32_t slot) {
  d88::RecordId ids[kMostIdsLookedAt];
  const int32_t count = source.recordIds(slot, ids, kMostIdsLookedAt);
  return holdsEveryRecord(ids, count);
}

bool readTwoDRecord(d88::DiskSource& source, int32_t record, uint8_t* bytes) {
  const SectorPlace place = kTwoDGeometry.placeOf(record);
  return source.readSector(place.track, place.record, kTwoDSizeCode, bytes, kTwoDRecordSize) ==
         kTwoDRecordSize;
}

std::vector<uint8_t> readTwoDRecords(d88::DiskSource& source, int32_t first, int32_t count) {
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * kTwoDRecordSize, 0);
  for (int32_t k = 0; k < count; ++k) {
    readTwoDRecord(source, first + k, bytes.data() + static_cast<size_t>(k) * kTwoDRecordSize);
  }
  return bytes;
}

// With pieces of 256 and 256 bytes and a length of 300, the second is cut to 44. A length of 0
// leaves one empty piece, and a length beyond the total changes nothing.
void keepFirst(size_t length, FileBytes* bytes) {
  size_t kept = 0;
  for (size_t k = 0; k < bytes->pieces.size(); ++k) {
    BytePiece& piece = bytes->pieces[k];
    if (kept + piece.size >= length) {
      piece.size = length - kept;
      bytes->pieces.resize(k + 1);
      return;
    }
    kept += piece.size;
  }
}

Geometry TwoDVolume::geometry() const { return kTwoDGeometry; }

void TwoDVolume::sectorsOf(const BytePiece& piece, std::vector<VolumeSector>* sectors) const {
  image_.sectorsOf(piece, kTwoDGeometry, sectors);
}

void TwoDVolume::load(d88::DiskSource& source) { image_.load(source, kTwoDGeometry); }

// Record 592, for example, starts at byte 151552. The caller keeps `record` within 0 to 1279, and
// a later load overwrites what the pointer shows.
const uint8_t* TwoDVolume::recordBytes(int32_t record) const {
  return image_.bytes.data() + static_cast<size_t>(record) * kTwoDRecordSize;
}

// Spaces inside the text stay. A field of spaces alone gives an empty string, which is how
// namedEntry knows to leave out the dot.
std::string trimmedField(const uint8_t* bytes, int size) {
  std::string text;
  for (int i = 0; i < size && bytes[i] != 0; ++i) text.push_back(static_cast<char>(bytes[i]));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

Entry namedEntry(const uint8_t* name, int nameSize, const uint8_t* extension, int extensionSize,
                 int32_t nameColumns, CharacterSet set) {
  Entry entry;
  entry.stem = trimmedField(name, nameSize);
  entry.extension = trimmedField(extension, extensionSize);
  entry.name = entry.extension.empty() ? entry.stem : entry.stem + "." + entry.extension;
  entry.characterSet = set;
  entry.nameColumns = nameColumns;
  return entry;
}

bool isPrintableField(const uint8_t* bytes, int size) {
  for (int i = 0; i < size; ++i) {
    // Bytes from 0x80 up pass, and so does the space that pads a field.
    if (bytes[i] < 0x20 || bytes[i] == 0x7F) return false;
  }
  return true;
}

}  // namespace d88fs
