#include "fs/fat/fat_file_system.h"

#include <cstdio>
#include <string>

#include "fs/fat/volume_loader.h"

namespace d88fs {

Bid FatFileSystem::bid(d88::DiskSource& source) {
  BootGeometry g;
  if (!readBootGeometry(source, &g)) return {};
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

Bid FixedFileSystem::bid(d88::DiskSource& source) {
  Bid bid;
  bid.score = 1;
  bid.reason = "fixed geometry " + kFixedGeometry.text();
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
  if (fewRecords && systemRecord) {
    bid.decisive = true;
    bid.reason += ", records 1-5 of 1024 bytes";
  }
  bid.findsNothing = true;
  uint8_t sector[kSectorSize];
  for (int32_t record = kFatRecord; record <= kLastRecord && bid.findsNothing; ++record) {
    bid.findsNothing = source.readSector(kSystemTrack, record,
                                         kSizeCode, sector, kSectorSize) == 0;
  }
  if (bid.findsNothing) bid.reason += ", no FAT or directory record";
  return bid;
}

void FixedFileSystem::pass(d88::DiskSource& source) {
  volume_.reset();
  loaded_ = loadVolume(source, buffers_);
}

void FixedFileSystem::forget() {
  volume_.reset();
  clearVolumeBuffers(buffers_);
  loaded_ = LoadedSectors();
}

const Volume* FixedFileSystem::load(d88::DiskSource&) {
  volume_.emplace(buffers_, loaded_, longNames_);
  return &*volume_;
}

}  // namespace d88fs
