#include "tool/container_run.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tool/boot_volume.h"
#include "tool/directory_walk.h"
#include "tool/encoding.h"
#include "tool/extract.h"
#include "tool/fixed_volume.h"
#include "tool/list_output.h"
#include "tool/listing.h"
#include "tool/messages.h"
#include "tool/pipe_output.h"
#include "tool/raw_image.h"
#include "tool/test_output.h"
#include "tool/volume_loader.h"

namespace d88unpack {

namespace {

std::unique_ptr<EntryOutput> makeOutput(const Options& options, const FileIdentity& container,
                                        const Reporting& reporting, const Encoding& fileNames,
                                        std::FILE* listing) {
  switch (options.mode) {
    case Mode::kList:
      return std::make_unique<ListOutput>(reporting);
    case Mode::kTest:
      return std::make_unique<TestOutput>(reporting, fileNames);
    case Mode::kPipe:
      return std::make_unique<PipeOutput>(listing, reporting);
    case Mode::kExtract:
    case Mode::kRaw:  // walks no entries: writeRawImages
      break;
  }
  return std::make_unique<ExtractOutput>(options, container, reporting, fileNames);
}

// Reports the part of each -i item past the last of `imageCount` images;
// true when there was any.
bool reportMissingImages(const Options& options, int32_t imageCount,
                         const Reporting& reporting) {
  bool missing = false;
  for (const ImageRange& range : options.images) {
    if (range.last <= imageCount) continue;
    const int64_t first = std::max<int64_t>(range.first, imageCount + 1);
    const std::string numbers = first == range.last
                                    ? std::to_string(first)
                                    : std::to_string(first) + "-" + std::to_string(range.last);
    reporting.withArgument(kNoSuchImage, numbers);
    missing = true;
  }
  return missing;
}

// The -v line of image `number`, selected in `reader`; under -b it says
// which geometry the image was read with.
void listImage(const Options& options, const d88::D88Reader& reader, int32_t number,
               bool fromBootSector, const BootVolume& boot, const Reporting& reporting) {
  if (!options.verbose) return;
  ImageGeometry geometry = {false, kTracks / 2, 2, kLastRecord - kFirstRecord + 1, kSectorSize};
  if (fromBootSector) {
    const BootGeometry& g = boot.geometry();
    geometry = {true, g.cylinders(), g.heads, g.sectorsPerTrack, g.sectorSize};
  }
  reporting.listing.image(number, reader.imageName(), reader.mediaType(),
                          options.bootSector ? &geometry : nullptr);
}

// Whether everything printed to `listing` has been written; a listing that
// could not be (a full disk, a reader that went away) is a failed run,
// reported here.
bool listingWritten(std::FILE* listing, const Reporting& reporting) {
  if (std::fflush(listing) == 0 && !std::ferror(listing)) return true;
  reporting.text(kWriteFailure);
  return false;
}

// --raw: each selected image as NN.img in the output directory, a line for
// each on `listing`, every sector it lacks reported.
int writeRawImages(d88::D88Reader& reader, const Options& options, const FileIdentity& container,
                   const Reporting& reporting, std::FILE* listing) {
  OutputDirectory directory;
  if (!options.outputDirectory.empty() && !directory.openPath(options.outputDirectory)) {
    reporting.withArgument(kDirectoryFailure, options.outputDirectory);
    return 1;
  }
  BootVolume boot;
  RawImage raw;
  bool missing = false;
  const int32_t images = reader.imageCount();
  for (int32_t number = 1; number <= images; ++number) {
    if (!options.selectsImage(number)) continue;
    reader.selectImage(number - 1);
    readRawImage(reader, options.bootSector, boot, &raw);
    listImage(options, reader, number, raw.fromBootSector, boot, reporting);
    char name[16];
    std::snprintf(name, sizeof name, "%02d.img", static_cast<int>(number));
    OutputFile out;
    switch (out.create(directory, name, container, options.noReplace)) {
      case OutputFile::Created::kCreated:
        break;
      case OutputFile::Created::kExists:
        reporting.named(name, kKept);
        continue;
      case OutputFile::Created::kIsContainer:
        reporting.named(name, kUnsafeName);
        continue;
      case OutputFile::Created::kFailed:
        reporting.text(kWriteFailure);
        return 1;
    }
    const BytePiece piece = {raw.bytes.data(), raw.bytes.size()};
    if (!out.write(&piece, 1) || !out.close()) {
      reporting.text(kWriteFailure);
      return 1;
    }
    std::fprintf(listing, "%s %zu\n", name, raw.bytes.size());
    for (const SectorPlace& place : raw.missing) reporting.unreadSector(name, number, place);
    missing = missing || !raw.missing.empty();
  }
  missing = reportMissingImages(options, images, reporting) || missing;
  if (!listingWritten(listing, reporting)) return 1;
  return missing ? 2 : 0;
}

}  // namespace

int runContainer(d88::D88Reader& reader, VolumeBuffers& volume, const Options& options,
                 const FileIdentity& container, std::FILE* listing, std::FILE* messages) {
  // UTF-8 is needed for -u, for -j's names, and where the system takes file
  // names so; the converter is opened only then.
  Cp932Converter converter;
  const bool convertFileNames = options.utf8 || fileNamesAreConverted();
  if ((convertFileNames || options.json) && !converter.open()) {
    std::fputs(options.utf8 ? kNoConverterUtf8 : kNoConverter, messages);
    return 1;
  }
  const Encoding stored;
  const Encoding utf8(&converter);
  const Encoding& shown = options.utf8 ? utf8 : stored;
  TextListing lines(listing, shown);
  JsonListing objects(listing, utf8);
  const Reporting reporting{options.json ? static_cast<Listing&>(objects) : lines, messages,
                            shown};
  // NAMEs are matched against the names as the listing shows them.
  const Encoding& listed = options.json ? utf8 : shown;
  if (options.mode == Mode::kRaw) {
    return writeRawImages(reader, options, container, reporting, listing);
  }
  const std::unique_ptr<EntryOutput> output = makeOutput(
      options, container, reporting, convertFileNames ? utf8 : stored, listing);
  if (!output->start()) return 1;
  if (options.mode == Mode::kPipe) useBinaryOutput(listing);
  WalkSelection selection;
  selection.patterns = patternsAsListed(options.names, listed.isUtf8());
  selection.listed = &listed;
  selection.recursive = options.recursive;
  selection.longNames = options.bootSector;
  if (converter.isOpen()) selection.utf8 = &utf8;

  const int32_t images = reader.imageCount();
  int32_t lastSelected = 0;
  for (int32_t number = 1; number <= images; ++number) {
    if (options.selectsImage(number)) lastSelected = number;
  }
  std::vector<bool> matched(options.names.size(), false);
  BootVolume boot;
  for (int32_t number = 1; number <= lastSelected; ++number) {
    // Every index below the count names an image found by open().
    reader.selectImage(number - 1);
    // With -b only the selected images are read, each on its own: nothing
    // carries over.
    if (options.bootSector && !options.selectsImage(number)) continue;
    const bool fromBootSector = options.bootSector && boot.load(reader);
    if (options.bootSector && !fromBootSector) clearVolumeBuffers(volume);
    reader.setSectorRange(kFirstRecord, kLastRecord);
    const LoadedSectors loaded = fromBootSector ? LoadedSectors() : loadVolume(reader, volume);
    if (!options.selectsImage(number)) continue;
    const FixedVolume fixed(volume, loaded);
    const LoadedVolume& current = fromBootSector ? static_cast<const LoadedVolume&>(boot) : fixed;
    listImage(options, reader, number, fromBootSector, boot, reporting);
    if (!output->beginImage(number, current) ||
        !walkVolume(current, selection, &matched, *output)) {
      return 1;
    }
  }
  output->end(images);
  bool missing = reportMissingImages(options, images, reporting);
  for (size_t k = 0; k < options.names.size(); ++k) {
    if (matched[k]) continue;
    // The pattern is shown as given, in the listing's encoding already.
    reporting.withArgument(kNoMatch, options.names[k]);
    missing = true;
  }
  if (!listingWritten(listing, reporting)) return 1;
  return missing || output->foundDamage() ? 2 : 0;
}

}  // namespace d88unpack
