// The 2D disks of 256-byte records that the disk BASICs of the X1, the
// PC-8801 and the FM-7 write: 40 cylinders, 2 heads, 16 records of 256
// bytes per track.
#ifndef FS_TWO_D_H_
#define FS_TWO_D_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "d88/disk_source.h"
#include "d88fs/entry.h"
#include "d88fs/sector_image.h"
#include "d88fs/volume.h"

namespace d88fs {

constexpr Geometry kTwoDGeometry = {40, 2, 16, 256, 40 * 2 * 16};
constexpr int32_t kTwoDRecordSize = 256;
constexpr int32_t kTwoDSizeCode = 1;
constexpr int32_t kTwoDRecordsPerTrack = 16;

// Whether the image selected in `source` is such a disk: slot 0 holds
// records 1 to 16 of size code 1 and none numbered above 16, and no slot
// from 80 on refers to track data. Other slots may be absent (a disk that
// only boots often has one track); the media byte is not consulted.
bool isTwoDImage(d88::DiskSource& source);

// Whether track slot `slot` of the image selected in `source` holds records
// 1 to 16 of size code 1 (among the first kMostIdsLookedAt ids it has).
bool holdsTwoDTrack(d88::DiskSource& source, int32_t slot);

// Reads logical record `record` (from 0, in kTwoDGeometry's order) of the
// image selected in `source` into `bytes` (256 of them); false unless it is
// delivered whole.
bool readTwoDRecord(d88::DiskSource& source, int32_t record, uint8_t* bytes);

// Logical records `first` to `first + count - 1`, joined, 256 bytes each;
// the bytes of a record the image does not deliver whole are zero. What a
// survey reads a directory from.
std::vector<uint8_t> readTwoDRecords(d88::DiskSource& source, int32_t first, int32_t count);

// What a FAT byte says of its cluster, as one file system reads it: the
// file goes on at cluster `next`, ends in this cluster, or cannot pass
// through it (a free or reserved cluster); `records` are the records of the
// cluster the file uses.
struct ClusterLink {
  enum Kind { kNext, kLast, kBroken };
  Kind kind = kBroken;
  uint32_t next = 0;
  int32_t records = 0;
};

// How a chain walk (walkChain) ended.
enum class ChainEnd {
  kLast,     // at a cluster whose FAT byte ends the file
  kStopped,  // the visitor wanted no more
  kOffDisk,  // at a cluster the file system does not count as the disk's
  kPassed,   // back at a cluster the chain had passed
  kBroken,   // at a cluster the file cannot pass through (ClusterLink::kBroken)
};

// Follows a chain over a FAT of one byte per cluster `fat` from cluster
// `start`: what the file systems of these disks share, each giving its own
// rules. Each cluster is checked in this order: `onDisk(cluster)` false (or
// a cluster from 256 on, which no FAT byte can name) ends the walk with
// kOffDisk; a cluster passed before with kPassed; a `link(fat[cluster])` of
// kind kBroken with kBroken. Otherwise `visit(cluster, records)` is called
// (bool: whether more is wanted); then a kLast link ends the walk with
// kLast, and a false from `visit` with kStopped, before the next cluster is
// checked. Which of the ends counts as broken is the file system's rule.
template <typename OnDisk, typename Link, typename Visit>
ChainEnd walkChain(const uint8_t* fat, uint32_t start, OnDisk onDisk, Link link, Visit visit) {
  // A FAT byte names clusters 0 to 255 only.
  std::array<bool, 256> passed{};
  for (uint32_t cluster = start;;) {
    if (cluster >= passed.size() || !onDisk(cluster)) return ChainEnd::kOffDisk;
    if (passed[cluster]) return ChainEnd::kPassed;
    const ClusterLink step = link(fat[cluster]);
    if (step.kind == ClusterLink::kBroken) return ChainEnd::kBroken;
    passed[cluster] = true;
    const bool more = visit(cluster, step.records);
    if (step.kind == ClusterLink::kLast) return ChainEnd::kLast;
    if (!more) return ChainEnd::kStopped;
    cluster = step.next;
  }
}

// Cuts the pieces of `bytes` after their first `length` bytes, where the
// content marks its own end (a text's 0x1A) inside the records its chain
// gives; pieces that hold no more than `length` stay whole.
void keepFirst(size_t length, FileBytes* bytes);

// The volume of a 2D disk: every record read from zeros, in kTwoDGeometry's
// order. A file system of these disks adds its layout: the entries, a
// file's bytes and the system records.
class TwoDVolume : public Volume {
 public:
  Geometry geometry() const override;
  void sectorsOf(const BytePiece& piece, std::vector<VolumeSector>* sectors) const override;

 protected:
  // Reads every record of the image selected in `source`.
  void load(d88::DiskSource& source);
  // The 256 bytes of logical record `record` (from 0), and the bytes after
  // it up to the end of the disk.
  const uint8_t* recordBytes(int32_t record) const;
  // Whether logical record `record` was delivered whole.
  bool recordLoaded(int32_t record) const { return image_.sectorLoaded(record); }
  // The bytes of the whole disk, 80 tracks of 16 records.
  int64_t diskSize() const { return static_cast<int64_t>(image_.bytes.size()); }

 private:
  SectorImage image_;
};

// A name field of these disks' directories (`size` bytes, space-padded):
// its bytes up to the first zero byte, trailing spaces trimmed.
std::string trimmedField(const uint8_t* bytes, int size);

// An entry named by these disks' name and extension fields: both trimmed
// (trimmedField), joined with a dot where the extension is not blank, of
// the machine's single-byte character set `set`, listed in `nameColumns`.
Entry namedEntry(const uint8_t* name, int nameSize, const uint8_t* extension, int extensionSize,
                 int32_t nameColumns, CharacterSet set);

// Whether the `size` bytes of a name field hold no byte below 0x20 and none
// equal to 0x7F, as every name these BASICs write.
bool isPrintableField(const uint8_t* bytes, int size);

}  // namespace d88fs

#endif  // FS_TWO_D_H_
