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

void TestOutput::report(int32_t sector, const std::string& name) {
  if (reported_[sector]) return;
  reported_[sector] = true;
  damaged_ = true;
  std::fprintf(messages_, kUnreadSector, name.c_str(), static_cast<int>(image_),
               static_cast<int>(sector / kRecordsPerTrack),
               static_cast<int>(sector % kRecordsPerTrack + kFirstRecord));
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
      report(sectorOf(kSystemTrack, kRootDirectoryRecord + k), kDirectoryLabel);
    }
  }
  return true;
}

bool TestOutput::entry(const VolumeBuffers& volume, const DirectoryEntry& entry) {
  std::fputs(listingLine(entry).c_str(), listing_);
  std::fputs("\n", listing_);
  if (entry.attributes & (kAttributeVolumeLabel | kAttributeDirectory)) return true;
  if (!isSafeOutputName(entry.name)) {
    reportEntry(messages_, entry.name, kUnsafeName);
    return true;
  }
  FileBytes bytes;
  followChain(volume, entry, &bytes);
  for (size_t i = 0; i < bytes.count; ++i) {
    const BytePiece& piece = bytes.pieces[i];
    if (piece.size == 0) continue;
    const int32_t first = static_cast<int32_t>(piece.bytes - volume.diskArea.data());
    const int32_t last = first + static_cast<int32_t>(piece.size) - 1;
    for (int32_t sector = first / kSectorSize; sector <= last / kSectorSize; ++sector) {
      if (!loaded_.loadedAt(sector * kSectorSize)) report(sector, entry.name);
    }
  }
  if (bytes.broken) {
    reportEntry(messages_, entry.name, kBrokenChain);
    damaged_ = true;
  }
  return true;
}

void TestOutput::end(int32_t imageCount) {
  if (imageCount > 0) return;
  std::fputs(kNoImage, messages_);
  damaged_ = true;
}

}  // namespace d88unpack
