#include "tool/container_run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "d88/d88_source.h"
#include "d88/plain_image.h"

#include "tool/directory_walk.h"
#include "tool/encoding.h"
#include "tool/extract.h"
#include "tool/image_reading.h"
#include "tool/info_output.h"
#include "tool/list_output.h"
#include "tool/listing.h"
#include "tool/messages.h"
#include "tool/pipe_output.h"
#include "tool/raw_image.h"
#include "tool/run_support.h"
#include "tool/terminal_language.h"
#include "tool/test_output.h"

namespace d88unpack {

namespace {

std::unique_ptr<EntryOutput> makeOutput(const Options& options, const FileIdentity& container,
                                        OutputTree& outputs, const Reporting& reporting,
                                        const Encoding& fileNames, std::FILE* listing,
                                        TestTotals* totals) {
  switch (options.mode) {
    case Mode::kList:
      return std::make_unique<ListOutput>(reporting);
    case Mode::kTest:
      return std::make_unique<TestOutput>(reporting, fileNames, options.container,
                                          options.recursive, totals);
    case Mode::kPipe:
      return std::make_unique<PipeOutput>(listing, reporting, options.asText);
    case Mode::kExtract:
    case Mode::kRaw:   // walks no entries: writeRawImages
    case Mode::kInfo:  // walks no entries: writeInfo
      break;
  }
  return std::make_unique<ExtractOutput>(options, container, outputs, reporting, fileNames);
}

// --raw: each selected image as NN.img in the output directory, a line for
// each on `listing`, every sector it lacks reported. Each image gives at
// most its own bytes, and all of them at most twice the file's size: what
// the bounds leave out is reported. `records` is the reader of a D88
// container (null for a plain image), whose images no file system reads are
// dumped record by record.
int writeRawImages(d88::DiskSource& source, d88::D88Reader* records, ImageReading& images,
                   const Options& options, const FileIdentity& container, OutputTree& outputs,
                   const Reporting& reporting, std::FILE* listing) {
  // Made at the start, but under -m when the first image is written into
  // it, so that a container from which nothing is written leaves none.
  std::unique_ptr<OutputTree::Directory> directory;
  const auto open = [&] {
    if (directory == nullptr) directory = outputs.openPath(options.outputDirectory);
    if (directory == nullptr) {
      reporting.directoryFailure(options.outputDirectory);
      return false;
    }
    return true;
  };
  if (!options.many && !open()) return 1;
  bool missing = false;
  int64_t budget = 2 * std::max<int64_t>(source.fileSize(), 0);
  const int32_t count = source.imageCount();
  const int32_t last = lastSelectedImage(options, count);
  for (int32_t number = 1; number <= last; ++number) {
    const ImageReading::Image image = images.read(number);
    if (image.result == ImageReading::Result::kNotSelected) continue;
    missing = reportCutShort(source, number, reporting) || missing;
    if (image.result != ImageReading::Result::kRead) {
      missing = reportNotRead(options, source, number, image.result, reporting) || missing;
    }
    // A plain image is written as it was read, in its own geometry; an image
    // no file system reads, every record as it is stored.
    const d88fs::Geometry plain = layoutSectorMap(source);
    const d88fs::Geometry* geometry = nullptr;
    if (plain.sectorCount > 0) {
      geometry = &plain;
    } else if (image.result == ImageReading::Result::kRead) {
      geometry = &image.fileSystem.geometry;
    } else if (image.result != ImageReading::Result::kUnread || records == nullptr) {
      continue;
    }
    listImage(options, source, number, image, reporting);
    char name[16];
    std::snprintf(name, sizeof name, "%02d.img", static_cast<int>(number));
    const std::string shownPath =
        options.outputDirectory.empty() ? name : options.outputDirectory + "/" + name;
    if (!open()) return 1;
    std::unique_ptr<OutputTree::File> out;
    switch (directory->create(name, container, options.noReplace, &out)) {
      case OutputFile::Created::kCreated:
        break;
      case OutputFile::Created::kExists:
        reporting.named(name, kKept);
        continue;
      case OutputFile::Created::kIsContainer:
        reporting.named(name, kUnsafeName);
        continue;
      case OutputFile::Created::kFailed:
        reporting.writeFailure(shownPath);
        return 1;
    }
    RawSink sink(*out, rawImageLimit(source, budget));
    std::vector<SectorPlace> lacking;
    if (geometry != nullptr) {
      readRawImage(source, *geometry, sink, &lacking);
    } else {
      readRecordDump(*records, sink, &lacking);
    }
    budget -= sink.kept();
    const OutputFile::Placed placed = sink.flush() ? out->close() : OutputFile::Placed::kFailed;
    if (placed == OutputFile::Placed::kIsContainer) {
      reporting.named(name, kUnsafeName);
      continue;
    }
    if (placed == OutputFile::Placed::kExists) {
      reporting.named(name, kKept);
      continue;
    }
    if (placed == OutputFile::Placed::kFailed) {
      reporting.writeFailure(shownPath);
      return 1;
    }
    std::fprintf(listing, "%s %lld\n", name, static_cast<long long>(sink.kept()));
    for (const SectorPlace& place : lacking) reporting.unreadSector(name, number, place);
    missing = missing || !lacking.empty();
    if (sink.leftOut() > 0) {
      std::fprintf(reporting.messages, reporting.shown.text(kRawCut).c_str(), name,
                   std::to_string(sink.kept()).c_str());
      missing = true;
    }
  }
  missing = reportMissingImages(options, count, reporting) || missing;
  if (!listingWritten(listing, reporting)) return 1;
  return missing ? 2 : 0;
}

}  // namespace

int runContainer(d88::D88Reader& reader, const Options& options,
                 const FileIdentity& container, OutputTree& outputs, std::FILE* listing,
                 std::FILE* messages, TestTotals* totals) {
  // UTF-8 is needed for -u, for -j's names, and where the system takes file
  // names so; the converter is opened only then.
  // -j alone converts only the names that are not ASCII: its converter is
  // loaded when the first of them is shown.
  Cp932Converter converter;
  const bool convertFileNames = options.utf8 || fileNamesAreConverted();
  if (convertFileNames && !converter.open()) {
    if (speaksEnglish(messages, options.language, terminalLocale())) {
      std::fputs(Encoding().inEnglish(true).text(kNoConverter).c_str(), messages);
    } else {
      std::fputs(options.utf8 ? kNoConverterUtf8 : kNoConverter, messages);
    }
    return 1;
  }
  if (options.json) converter.openWhenNeeded();
  const Encoding stored;
  const Encoding storedFileNames = Encoding::forFileNames();
  const Encoding utf8(&converter);
  const Encoding& shown = options.utf8 ? utf8 : stored;
  // Into a file or a pipe the texts are as -u and --lang ask; a terminal
  // gets its locale's encoding and language, and names there lose their
  // control bytes.
  const TerminalLocale locale = terminalLocale();
  const Encoding listingShown =
      shownOn(listing, options.utf8, options.language, locale, &converter);
  const Encoding messagesShown =
      shownOn(messages, options.utf8, options.language, locale, &converter);
  // -q: the listing lines go nowhere; what -p writes and -j's objects stay.
  std::FILE* const discarded = options.quiet ? discardingStream() : nullptr;
  std::FILE* const lineStream = discarded != nullptr ? discarded : listing;
  TextListing lines(lineStream, listingShown);
  JsonListing objects(listing, utf8, options.container);
  Reporting reporting{options.json ? static_cast<Listing&>(objects) : lines, messages,
                      messagesShown, options.anyOption, std::string()};
  // NAMEs are matched against the names as the listing shows them.
  const Encoding& listed = options.json ? utf8 : shown;
  // A D88 container is read as one; any other file as a plain sector image
  // of the geometry given, or of those its size fits. A file that is
  // neither is refused before anything is made.
  d88::D88Source containerSource(reader);
  std::optional<d88::PlainImage> plainSource;
  d88::DiskSource* chosenSource = &containerSource;
  if (d88::isD88Container(reader)) {
    if (options.geometry) {
      reporting.withArgument(kGeometryWithD88, options.container);
      return 1;
    }
  } else {
    std::vector<d88::PlainGeometry> layouts =
        options.geometry ? std::vector<d88::PlainGeometry>{*options.geometry}
                         : d88::plainGeometriesOfSize(reader.fileSize());
    if (layouts.empty()) {
      reporting.withArgument(kNotDiskImage, options.container);
      return 1;
    }
    plainSource.emplace(reader, std::move(layouts));
    chosenSource = &*plainSource;
  }
  d88::DiskSource& source = *chosenSource;
  // The messages above name the container already; the others name it
  // first under -m.
  if (options.many) reporting.container = options.container;
  const bool isD88 = !plainSource;
  // What the chain of images leaves at the file's end, and a file that
  // changed while it was read, are reported after the last image: status 2.
  const auto endOfFile = [&](int32_t* cutShortImages) {
    bool reported = false;
    if (isD88) *cutShortImages += reportTrailingBytes(reader, reporting, &reported);
    return reportChangedContainer(reader, options.container, reporting) || reported;
  };
  const auto withEndOfFile = [&](int status) {
    int32_t cut = 0;
    const bool reported = endOfFile(&cut);
    return status == 0 && reported ? 2 : status;
  };
  ImageReading images(source, options);
  if (options.mode == Mode::kRaw) {
    return withEndOfFile(
        writeRawImages(source, isD88 ? &reader : nullptr, images, options, container, outputs,
                       reporting, lineStream));
  }
  if (options.mode == Mode::kInfo) {
    return withEndOfFile(writeInfo(source, images, options, reporting, listingShown, utf8,
                                   options.json ? listing : lineStream));
  }
  const std::unique_ptr<EntryOutput> output =
      makeOutput(options, container, outputs, reporting,
                 convertFileNames ? utf8 : storedFileNames, listing, totals);
  if (!output->start()) return 1;
  if (options.mode == Mode::kPipe) useBinaryOutput(listing);
  WalkSelection selection;
  selection.patterns = patternsAsListed(options.names, listed.isUtf8());
  selection.excluded = patternsAsListed(options.excludes, listed.isUtf8());
  // In a UTF-8 locale a pattern that is UTF-8 and not ASCII was typed so:
  // it is matched as -u matches it, whatever the listing shows.
  bool anyInUtf8 = false;
  if (!listed.isUtf8() && locale.utf8) {
    for (const std::vector<std::string>* given : {&options.names, &options.excludes}) {
      for (const std::string& pattern : *given) {
        selection.inUtf8.push_back(isNonAsciiUtf8(pattern));
        anyInUtf8 = anyInUtf8 || selection.inUtf8.back();
      }
    }
    if (anyInUtf8) {
      // The UTF-8 patterns as given, not as the listing would take them.
      for (size_t k = 0; k < options.names.size(); ++k) {
        if (selection.inUtf8[k]) selection.patterns[k] = options.names[k];
      }
      for (size_t k = 0; k < options.excludes.size(); ++k) {
        if (selection.inUtf8[options.names.size() + k]) {
          selection.excluded[k] = options.excludes[k];
        }
      }
      converter.openWhenNeeded();
    }
  }
  selection.listed = &listed;
  selection.recursive = options.recursive;
  if (convertFileNames || options.json || anyInUtf8) selection.utf8 = &utf8;

  const int32_t count = source.imageCount();
  const int32_t last = lastSelectedImage(options, count);
  std::vector<bool> matched(options.names.size(), false);
  bool missing = false;
  int32_t unread = 0;
  int32_t cutShort = 0;
  for (int32_t number = 1; number <= last; ++number) {
    const ImageReading::Image image = images.read(number);
    if (image.result != ImageReading::Result::kNotSelected &&
        reportCutShort(source, number, reporting)) {
      ++cutShort;
    }
    if (image.result != ImageReading::Result::kRead) {
      if (reportNotRead(options, source, number, image.result, reporting)) ++unread;
      continue;
    }
    listImage(options, source, number, image, reporting);
    if (!output->beginImage(number, *image.volume) ||
        !walkVolume(*image.volume, selection, &matched, *output)) {
      return 1;
    }
  }
  const bool endReported = endOfFile(&cutShort);
  missing = unread > 0 || cutShort > 0 || endReported;
  output->end(unread, cutShort);
  missing = reportMissingImages(options, count, reporting) || missing;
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
