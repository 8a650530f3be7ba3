#include "tool/extract.h"

#include <cstdio>

#include "tool/file_chain.h"
#include "tool/file_time.h"
#include "tool/messages.h"

namespace d88unpack {

ExtractOutput::ExtractOutput(const Options& options, const FileIdentity& container,
                             std::FILE* listing, std::FILE* messages)
    : options_(options), container_(container), listing_(listing), messages_(messages) {}

bool ExtractOutput::start() {
  if (options_.outputDirectory.empty() || output_.openPath(options_.outputDirectory)) {
    return true;
  }
  std::fprintf(messages_, kDirectoryFailure, options_.outputDirectory.c_str());
  return false;
}

bool ExtractOutput::beginImage(int32_t number, const LoadedSectors&) {
  image_ = number;
  split_.reset();
  return true;
}

const OutputDirectory* ExtractOutput::imageDirectory() {
  if (!options_.split) return &output_;
  if (split_ != nullptr) return split_.get();
  char name[16];
  std::snprintf(name, sizeof name, "%02d", static_cast<int>(image_));
  auto directory = std::make_unique<OutputDirectory>();
  if (!directory->openSubdirectory(output_, name, container_, options_.noReplace)) {
    const std::string path =
        options_.outputDirectory.empty() ? name : options_.outputDirectory + "/" + name;
    std::fprintf(messages_, kDirectoryFailure, path.c_str());
    return nullptr;
  }
  split_ = std::move(directory);
  return split_.get();
}

bool ExtractOutput::entry(const VolumeBuffers& volume, const DirectoryEntry& entry) {
  std::fputs(listingLine(entry).c_str(), listing_);
  // Volume labels and directories are listed, never extracted.
  if (entry.attributes & (kAttributeVolumeLabel | kAttributeDirectory)) {
    std::fputs("\n", listing_);
    return true;
  }
  // A name that would lead out of the output directory creates nothing.
  if (!isSafeOutputName(entry.name)) {
    std::fputs("\n", listing_);
    reportEntry(messages_, entry.name, kUnsafeName);
    return true;
  }
  const OutputDirectory* const directory = imageDirectory();
  return directory != nullptr && extractFile(*directory, volume, entry);
}

// The listing line has been printed up to its line end; this ends it, unless
// the file cannot be created. The file's bytes are gathered as pieces of the
// disk area and written at once.
bool ExtractOutput::extractFile(const OutputDirectory& directory, const VolumeBuffers& volume,
                                const DirectoryEntry& entry) {
  OutputFile out;
  switch (out.create(directory, entry.name, container_, options_.noReplace)) {
    case OutputFile::Created::kCreated:
      break;
    case OutputFile::Created::kIsContainer:
      // Writing there would destroy the container the run is reading.
      std::fputs("\n", listing_);
      reportEntry(messages_, entry.name, kUnsafeName);
      return true;
    case OutputFile::Created::kExists:
      std::fputs("\n", listing_);
      reportEntry(messages_, entry.name, kKept);
      return true;
    case OutputFile::Created::kFailed:
      std::fputs(kWriteFailure, messages_);
      return false;
  }
  FileBytes bytes;
  followChain(volume, entry, &bytes);
  std::fputs("\n", listing_);
  if (!out.write(bytes.pieces.data(), bytes.count)) {
    std::fputs(kWriteFailure, messages_);
    return false;
  }
  if (bytes.broken) reportEntry(messages_, entry.name, kBrokenChain);
  // Failing to set the time is no write failure: the file then keeps the
  // time it was written at, as it does for dates that name no real moment.
  if (const std::optional<std::time_t> moment = entryTime(entry)) {
    out.setModificationTime(*moment);
  }
  if (!out.close()) {
    std::fputs(kWriteFailure, messages_);
    return false;
  }
  return true;
}

}  // namespace d88unpack
