#include "tool/test_output.h"

#include "tool/messages.h"

namespace d88unpack {

namespace {

// The tool's own name for a kind of system record (a text of messages.h).
const char* recordLabel(d88fs::SystemRecord kind) {
  switch (kind) {
    case d88fs::SystemRecord::kAllocationTable:
      return kAllocationTableLabel;
    case d88fs::SystemRecord::kDirectory:
      return kDirectoryLabel;
    case d88fs::SystemRecord::kOther:
      break;
  }
  return kSystemRecordLabel;
}

}  // namespace

void TestOutput::report(const SectorPlace& place, const std::string& name, bool readError) {
  if (!reported_.insert({place.track, place.record}).second) return;
  damaged_ = true;
  ++unreadRecords_;
  if (readError) {
    std::fprintf(reporting_.messages, reporting_.shown.text(kReadErrorSector).c_str(),
                 name.c_str(), static_cast<int>(image_), static_cast<int>(place.track),
                 static_cast<int>(place.record));
  } else {
    reporting_.unreadSector(name, image_, place);
  }
}

bool TestOutput::beginImage(int32_t number, const d88fs::Volume& volume) {
  image_ = number;
  reported_.clear();
  for (const SectorPlace& copy : volume.differingSystemCopies()) {
    reporting_.begin();
    std::fprintf(reporting_.messages, reporting_.shown.text(kCopyDiffers).c_str(), "FAT",
                 static_cast<int>(number), static_cast<int>(copy.track),
                 static_cast<int>(copy.record));
    damaged_ = true;
  }
  for (const d88fs::MissingSystemSector& missing : volume.missingSystemSectors()) {
    // The file system's label is ASCII, shown the same in every encoding.
    report(missing.place,
           missing.label.empty() ? reporting_.shown.text(recordLabel(missing.kind))
                                 : missing.label,
           false);
  }
  return true;
}

bool TestOutput::entry(const d88fs::Volume& volume, const DirectoryEntry& entry) {
  Listing& listing = reporting_.listing;
  listing.begin(entry, image_);
  listing.endLine();
  if (entry.kind != EntryKind::kFile) {
    EntryReport result{entry.brokenDirectory ? Outcome::kBroken : Outcome::kListed};
    if (entry.kind == EntryKind::kDirectory && recursive_) {
      FileBytes bytes;
      volume.directoryBytes(entry, &bytes);
      reportMissing(volume, entry, bytes, &result);
    }
    // A broken one is counted where the walk reports it (brokenDirectory).
    if (result.outcome == Outcome::kDamaged) ++damagedEntries_;
    listing.finish(result);
    return true;
  }
  if (!isSafeFileName(fileNames_.nameOf(entry).text)) {
    reporting_.entry(entry, kUnsafeName);
    listing.finish({Outcome::kUnsafe});
    return true;
  }
  FileBytes bytes;
  volume.fileBytes(entry, &bytes);
  EntryReport result{Outcome::kSound, bytes.size()};
  reportMissing(volume, entry, bytes, &result);
  if (bytes.broken) {
    reporting_.entry(entry, kBrokenChain);
    damaged_ = true;
    result.outcome = Outcome::kBroken;
  }
  if (result.outcome != Outcome::kSound) ++damagedEntries_;
  listing.finish(result);
  return true;
}

void TestOutput::reportMissing(const d88fs::Volume& volume, const DirectoryEntry& entry,
                               const FileBytes& bytes, EntryReport* result) {
  const std::string shownName = reporting_.shown.pathOf(entry).text;
  for (const d88fs::VolumeSector& sector : sectorsOfBytes(volume, bytes)) {
    if (sector.loaded && !sector.readError) continue;
    // Sectors reported for an entry before, or for the FAT or directory,
    // are still this entry's damaged sectors.
    report(sector.place, shownName, sector.loaded);
    if (result->outcome != Outcome::kBroken) result->outcome = Outcome::kDamaged;
    if (!sector.loaded) {
      result->missingSectors.emplace_back(sector.place.track, sector.place.record);
    }
  }
  result->damage = recordDamage(volume, bytes);
}

void TestOutput::brokenDirectory(const DirectoryEntry& entry) {
  reporting_.entry(entry, kBrokenChain);
  damaged_ = true;
  ++damagedEntries_;
}

void TestOutput::end(int32_t unreadImages, int32_t cutShortImages) {
  if (totals_ != nullptr) {
    ++totals_->containers;
    totals_->damagedFiles += damagedEntries_;
    totals_->unreadRecords += unreadRecords_;
    totals_->unreadImages += unreadImages;
    totals_->cutShortImages += cutShortImages;
  }
  reporting_.listing.verdict(container_, damagedEntries_, unreadRecords_, unreadImages,
                             cutShortImages);
}

}  // namespace d88unpack
