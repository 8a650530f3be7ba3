#include "tool/test_output.h"

#include "tool/file_chain.h"
#include "tool/messages.h"

namespace d88unpack {

namespace {

constexpr int32_t kRecordsPerTrack = kLastRecord - kFirstRecord + 1;

// The number of record `record` of track `track` among the disk's sectors.
constexpr int32_t sectorOf(int32_t track, int32_t record) {
  return track * kRecordsPerTrack + record - kFirstRecord;
}

}  // namespace

bool TestOutput::report(int32_t sector, const std::string& name) {
  if (reported_[sector]) return false;
  reported_[sector] = true;
  damaged_ = true;
  std::fprintf(reporting_.messages, reporting_.shown.text(kUnreadSector).c_str(), name.c_str(),
               static_cast<int>(image_), static_cast<int>(sector / kRecordsPerTrack),
               static_cast<int>(sector % kRecordsPerTrack + kFirstRecord));
  return true;
}

bool TestOutput::beginImage(int32_t number, const LoadedSectors& loaded) {
  image_ = number;
  loaded_ = loaded;
  reported_.fill(false);
  // The FAT and the directory are read on their own, so what their reads
  // delivered decides for them.
  if (loaded.fatBytes < kFatSectorSize) report(sectorOf(kSystemTrack, kFatRecord), "FAT");
  for (int32_t k = 0; k < kRootDirectorySize / kSectorSize; ++k) {
    if (k >= loaded.directoryBytes / kSectorSize) {
      report(sectorOf(kSystemTrack, kRootDirectoryRecord + k),
             reporting_.shown.text(kDirectoryLabel));
    }
  }
  return true;
}

bool TestOutput::entry(const VolumeBuffers& volume, const DirectoryEntry& entry) {
  Listing& listing = reporting_.listing;
  listing.begin(entry, image_);
  listing.endLine();
  if (entry.attributes & (kAttributeVolumeLabel | kAttributeDirectory)) {
    listing.finish({Outcome::kListed});
    return true;
  }
  if (!isSafeFileName(fileNames_.show(entry.name).text)) {
    reporting_.entry(entry.name, kUnsafeName);
    listing.finish({Outcome::kUnsafe});
    return true;
  }
  FileBytes bytes;
  followChain(volume, entry, &bytes);
  EntryReport result{Outcome::kSound, bytes.size()};
  const std::string shownName = reporting_.shown.show(entry.name).text;
  for (size_t i = 0; i < bytes.count; ++i) {
    const BytePiece& piece = bytes.pieces[i];
    if (piece.size == 0) continue;
    const int32_t first = static_cast<int32_t>(piece.bytes - volume.diskArea.data());
    const int32_t last = first + static_cast<int32_t>(piece.size) - 1;
    for (int32_t sector = first / kSectorSize; sector <= last / kSectorSize; ++sector) {
      if (loaded_.loadedAt(sector * kSectorSize)) continue;
      // Sectors reported for an entry before, or for the FAT or directory,
      // are still this file's missing sectors.
      report(sector, shownName);
      result.outcome = Outcome::kDamaged;
      result.missingSectors.emplace_back(sector / kRecordsPerTrack,
                                         sector % kRecordsPerTrack + kFirstRecord);
    }
  }
  if (bytes.broken) {
    reporting_.entry(entry.name, kBrokenChain);
    damaged_ = true;
    result.outcome = Outcome::kBroken;
  }
  listing.finish(result);
  return true;
}

void TestOutput::end(int32_t imageCount) {
  if (imageCount > 0) return;
  reporting_.text(kNoImage);
  damaged_ = true;
}

}  // namespace d88unpack
