#include "fs/fat/fat_file_system.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "fs/fat/media_byte.h"
#include "fs/fat/volume_loader.h"

namespace d88fs {
namespace fat {

Bid FatFileSystem::bid(d88::DiskSource& source) {
  BootGeometry g;
  if (!readBootGeometry(source, &g)) {
    if (!readMediaGeometry(source, &g)) return {};
    Bid bid;
    bid.score = 15;
    char media[64];
    std::snprintf(media, sizeof media, "media byte %02X %s", static_cast<unsigned>(g.media),
                  g.sectorMap().text().c_str());
    bid.reason = media;
    return bid;
  }
  Bid bid;
  bid.score = 20;
  bid.reason = "boot sector " + g.sectorMap().text();
  // The first FAT's first entry holds the media byte and 0xFF 0xFF.
  const SectorPlace fat = g.placeOf(g.reservedSectors);
  uint8_t first[3];
  if (source.readSector(fat.track, fat.record, g.sizeCode, first,
                        3) == 3 &&
      first[0] == g.media && first[1] == 0xFF && first[2] == 0xFF) {
    bid.score += 10;
    char media[32];
    std::snprintf(media, sizeof media, ", FAT begins %02X FF FF", static_cast<unsigned>(g.media));
    bid.reason += media;
  }
  // A plain image's layout says where each sector lies. Where a file's size
  // fits several geometries (368,640 bytes: 40x2x9 and 80x1x9 of 512), a
  // boot sector of other heads or sectors per track than the layout's would
  // be read with its sectors out of order, so the layout that agrees with
  // it bids higher; a D88 image's tracks say it themselves.
  d88::PlainGeometry layout;
  if (source.layoutGeometry(&layout) && layout.heads == g.heads &&
      layout.sectors == g.sectorsPerTrack) {
    bid.score += 5;
    bid.reason += ", the image's geometry";
  }
  return bid;
}

const Volume* FatFileSystem::load(d88::DiskSource& source) {
  return volume_.load(source) ? &volume_ : nullptr;
}

namespace {

// Whether the image's first two slots are those of this geometry's disks:
// no record numbered above 5, one of the FAT's and the directory's records
// of 1024 bytes on slot 1.
bool isFixedLayout(d88::DiskSource& source) {
  d88::RecordId ids[kMostIdsLookedAt];
  bool fewRecords = true;
  bool systemRecord = false;
  for (int32_t track = 0; track <= kSystemTrack; ++track) {
    const int32_t count = source.recordIds(track, ids, kMostIdsLookedAt);
    fewRecords = fewRecords && count < kMostIdsLookedAt;
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t record = ids[i].r;
      fewRecords = fewRecords && record <= kLastRecord;
      systemRecord = systemRecord || (track == kSystemTrack && record >= kFatRecord &&
                                      record <= kLastRecord && ids[i].n == kSizeCode);
    }
  }
  return fewRecords && systemRecord;
}

// Whether the image delivers none of slot 1's records 2 to 5.
bool deliversNoSystemRecord(d88::DiskSource& source) {
  uint8_t sector[kSectorSize];
  for (int32_t record = kFatRecord; record <= kLastRecord; ++record) {
    if (source.readSector(kSystemTrack, record, kSizeCode, sector, kSectorSize) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

void FixedFileSystem::FreeBuffers::operator()(VolumeBuffers* buffers) const {
  std::free(buffers);
}

Bid FixedFileSystem::bid(d88::DiskSource& source) {
  Bid bid;
  bid.score = 1;
  bid.reason = "fixed geometry " + kFixedGeometry.text();
  if (isFixedLayout(source)) bid.reason += ", records 1-5 of 1024 bytes";
  if (deliversNoSystemRecord(source)) bid.reason += ", no FAT or directory record";
  return bid;
}

bool FixedFileSystem::claims(d88::DiskSource& source) { return isFixedLayout(source); }

bool FixedFileSystem::findsNothing(d88::DiskSource& source) {
  // A disk whose first tracks show another layout (a boot record lost from
  // a disk of eight records a track) holds none of this geometry's records,
  // whatever its slot 1 delivers at their numbers.
  return !isFixedLayout(source) || deliversNoSystemRecord(source);
}

void FixedFileSystem::loadOver(d88::DiskSource& source) {
  if (buffers_ == nullptr) {
    // The buffers are arrays of bytes, integers and pointers, whose zero
    // value is zero bytes: zeroed memory is a set of zero buffers as it
    // stands.
    buffers_.reset(static_cast<VolumeBuffers*>(std::calloc(1, sizeof(VolumeBuffers))));
    if (buffers_ == nullptr) throw std::bad_alloc();
  }
  zero_ = false;
  loaded_ = loadVolume(source, *buffers_);
}

void FixedFileSystem::forget() {
  volume_.reset();
  if (!zero_) clearVolumeBuffers(*buffers_);
  zero_ = true;
  loaded_ = LoadedSectors();
  nextImage_ = 0;
}

const Volume* FixedFileSystem::load(d88::DiskSource& source) {
  volume_.reset();
  const int32_t current = source.selectedIndex();
  if (current < 0) return nullptr;
  if (&source != source_ || nextImage_ < 0 || current + 1 < nextImage_) {
    forget();
    source_ = &source;
  }
  if (nextImage_ <= current) {
    // The images before it, in order, each over what the one before left.
    const int32_t layout = source.selectedLayout();
    for (int32_t image = nextImage_; image < current; ++image) {
      if (source.selectImage(image)) loadOver(source);
    }
    if (nextImage_ < current) {
      source.selectImage(current);
      source.selectLayout(layout);
    }
    loadOver(source);
    nextImage_ = current + 1;
  }
  volume_.emplace(*buffers_, loaded_, false);
  return &*volume_;
}

const Volume* FixedFileSystem::loadAlone(d88::DiskSource& source) {
  forget();
  source_ = &source;
  nextImage_ = -1;
  if (source.selectedIndex() < 0) return nullptr;
  loadOver(source);
  volume_.emplace(*buffers_, loaded_, true);
  return &*volume_;
}

}  // namespace fat
}  // namespace d88fs
