#include "tool/extract.h"

#include <cerrno>
#include <cstdio>

#include "tool/file_content.h"
#include "tool/file_time.h"
#include "tool/messages.h"

namespace d88unpack {

ExtractOutput::ExtractOutput(const Options& options, const FileIdentity& container,
                             OutputTree& outputs, const Reporting& reporting,
                             const Encoding& fileNames)
    : options_(options),
      container_(container),
      outputs_(outputs),
      reporting_(reporting),
      fileNames_(fileNames) {}

bool ExtractOutput::start() { return options_.many || openOutputDirectory(); }

bool ExtractOutput::openOutputDirectory() {
  if (output_ == nullptr) output_ = outputs_.openPath(options_.outputDirectory);
  if (output_ != nullptr) return true;
  reporting_.directoryFailure(options_.outputDirectory);
  return false;
}

std::string ExtractOutput::imageDirectoryName() const {
  char name[16];
  std::snprintf(name, sizeof name, "%02d", static_cast<int>(image_));
  return name;
}

bool ExtractOutput::beginImage(int32_t number, const d88fs::Volume&) {
  image_ = number;
  split_.reset();
  return true;
}

std::string ExtractOutput::belowOutputDirectory(const std::string& path) const {
  return options_.outputDirectory.empty() ? path : options_.outputDirectory + "/" + path;
}

std::string ExtractOutput::outputPath(const std::string& path) const {
  return belowOutputDirectory(options_.split ? imageDirectoryName() + "/" + path : path);
}

void ExtractOutput::reportDirectoryFailure(const std::string& path) const {
  reporting_.directoryFailure(outputPath(path));
}

const OutputTree::Directory* ExtractOutput::imageDirectory() {
  if (!openOutputDirectory()) return nullptr;
  if (!options_.split) return output_.get();
  if (split_ != nullptr) return split_.get();
  split_ = output_->openSubdirectory(imageDirectoryName(), container_, options_.noReplace);
  if (split_ == nullptr) reporting_.directoryFailure(belowOutputDirectory(imageDirectoryName()));
  return split_.get();
}

const OutputTree::Directory* ExtractOutput::currentDirectory() {
  const OutputTree::Directory* directory = imageDirectory();
  for (Level& level : levels_) {
    if (directory == nullptr) return nullptr;
    if (level.made == nullptr) {
      level.made = directory->openSubdirectory(level.fileName, container_, options_.noReplace);
      if (level.made == nullptr) {
        reportDirectoryFailure(level.path);
        return nullptr;
      }
    }
    directory = level.made.get();
  }
  return directory;
}

bool ExtractOutput::enterDirectory(const DirectoryEntry& entry) {
  Level level;
  level.fileName = fileNames_.nameOf(entry).text;
  level.path = reporting_.shown.pathOf(entry).text;
  level.unsafe = !isSafeFileName(level.fileName) || (!levels_.empty() && levels_.back().unsafe);
  if (lastMadePath_ == entry.path()) level.made = std::move(lastMade_);
  lastMade_.reset();
  lastMadePath_.clear();
  level.time = entryTime(entry);
  levels_.push_back(std::move(level));
  return true;
}

void ExtractOutput::leaveDirectory() {
  // Its contents are written: creating them changed its time. Failing to set
  // it is no failure, as for files.
  Level& level = levels_.back();
  if (level.made != nullptr && level.time) level.made->setModificationTime(*level.time);
  levels_.pop_back();
}

void ExtractOutput::brokenDirectory(const DirectoryEntry& entry) {
  reporting_.entry(entry, kBrokenChain);
}

bool ExtractOutput::entry(const d88fs::Volume& volume, const DirectoryEntry& entry) {
  Listing& listing = reporting_.listing;
  listing.begin(entry, image_);
  // Volume labels are listed, never extracted; so are directories, but with
  // -r, where each becomes a directory.
  const bool isDirectory = entry.kind == EntryKind::kDirectory;
  if (entry.kind == EntryKind::kLabel || (isDirectory && !options_.recursive)) {
    listing.endLine();
    listing.finish({Outcome::kListed});
    return true;
  }
  // A name that would lead out of the output directory creates nothing,
  // and neither does one below a directory of such a name.
  const std::string fileName = fileNames_.nameOf(entry).text;
  if (!isSafeFileName(fileName) || (!levels_.empty() && levels_.back().unsafe)) {
    listing.endLine();
    reporting_.entry(entry, kUnsafeName);
    listing.finish({Outcome::kUnsafe});
    return true;
  }
  const OutputTree::Directory* const directory = currentDirectory();
  if (directory == nullptr) {
    listing.finish({Outcome::kWriteFailed});
    return false;
  }
  if (isDirectory) {
    lastMade_ = directory->openSubdirectory(fileName, container_, options_.noReplace);
    if (lastMade_ == nullptr) {
      reportDirectoryFailure(reporting_.shown.pathOf(entry).text);
      listing.finish({Outcome::kWriteFailed});
      return false;
    }
    lastMadePath_ = entry.path();
    listing.endLine();
    FileBytes bytes;
    volume.directoryBytes(entry, &bytes);
    EntryReport report{entry.brokenDirectory ? Outcome::kBroken : Outcome::kExtracted};
    reportDamage(entry, recordDamage(volume, bytes), &report);
    listing.finish(report);
    return true;
  }
  return extractFile(*directory, volume, entry, fileName);
}

void ExtractOutput::reportDamage(const DirectoryEntry& entry, const RecordDamage& damage,
                                 EntryReport* report) {
  if (!damage.any()) return;
  reporting_.damagedRecords(entry, damage);
  damaged_ = true;
  report->damage = damage;
  if (report->outcome != Outcome::kBroken) report->outcome = Outcome::kDamaged;
}

// The listing line has been printed up to its line end; this ends it, unless
// the file cannot be created. The file's bytes are gathered as pieces of the
// disk area and written at once.
int ExtractOutput::distinctNumber(const DirectoryEntry& entry, const std::string& fileName) {
  if (!fileNamesIgnoreCase()) return 0;
  const auto folded = [](std::string name) {
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
  };
  WrittenNames& names =
      written_[(options_.split ? imageDirectoryName() + "/" : "") + entry.directory];
  const auto known = names.numberOf.find(fileName);
  if (known != names.numberOf.end()) return known->second;
  int n = 0;
  while (!names.inUse.insert(folded(n == 0 ? fileName : numberedName(fileName, n))).second) {
    n = n == 0 ? 2 : n + 1;
  }
  names.numberOf[fileName] = n;
  return n;
}

bool ExtractOutput::extractFile(const OutputTree::Directory& directory, const d88fs::Volume& volume,
                                const DirectoryEntry& entry, const std::string& name) {
  Listing& listing = reporting_.listing;
  const int number = distinctNumber(entry, name);
  const std::string fileName = number > 0 ? numberedName(name, number) : name;
  // Writing at the container's name would destroy the container the run is
  // reading: such an entry is reported and skipped.
  const auto skipContainer = [&]() {
    reporting_.entry(entry, kUnsafeName);
    listing.finish({Outcome::kUnsafe});
    return true;
  };
  const auto failed = [&]() {
    reporting_.writeFailure(outputPath(reporting_.shown.pathOf(entry).text));
    listing.finish({Outcome::kWriteFailed});
    return false;
  };
  std::unique_ptr<OutputTree::File> out;
  switch (directory.create(fileName, container_, options_.noReplace, &out)) {
    case OutputFile::Created::kCreated:
      break;
    case OutputFile::Created::kIsContainer:
      listing.endLine();
      return skipContainer();
    case OutputFile::Created::kExists:
      listing.endLine();
      reporting_.entry(entry, kKept);
      listing.finish({Outcome::kKept});
      return true;
    case OutputFile::Created::kFailed:
      return failed();
  }
  const FileContent bytes(volume, entry, options_.asText, reporting_.shown);
  listing.endLine();
  if (!out->write(bytes.pieces().data(), bytes.pieces().size())) return failed();
  // Failing to set the time is no write failure: the file then keeps the
  // time it was written at, as it does for dates that name no real moment.
  if (const std::optional<std::time_t> moment = entryTime(entry)) {
    out->setModificationTime(*moment);
  }
  const OutputFile::Placed placed = out->close();
  if (placed == OutputFile::Placed::kIsContainer) return skipContainer();
  if (placed == OutputFile::Placed::kExists) {
    // Another run put something at the name after the look: kept, as it
    // would have been had it been there first.
    reporting_.entry(entry, kKept);
    listing.finish({Outcome::kKept});
    return true;
  }
  if (bytes.broken()) {
    const int error = errno;  // the reason of a failure, kept across the message
    reporting_.entry(entry, kBrokenChain);
    errno = error;
  }
  if (placed == OutputFile::Placed::kFailed) return failed();
  EntryReport report{bytes.broken() ? Outcome::kBroken : Outcome::kExtracted, bytes.size()};
  reportDamage(entry, bytes.damage(), &report);
  report.writtenNumber = number;
  listing.finish(report);
  return true;
}

}  // namespace d88unpack
