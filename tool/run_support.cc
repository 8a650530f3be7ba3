#include "tool/run_support.h"

#include <algorithm>
#include <vector>

#include "d88fs/file_system.h"
#include "d88fs/recognition.h"
#include "tool/messages.h"

namespace d88unpack {

std::string recognisedLabel(const std::string& system, const Encoding& shown) {
  if (system == "boot program") return shown.text(kBootProgramLabel);
  // The Japanese texts set an ASCII name off from the words after it.
  return shown.isEnglish() ? system : system + " ";
}

d88fs::Geometry layoutSectorMap(const d88::DiskSource& source) {
  d88::PlainGeometry plain;
  if (!source.layoutGeometry(&plain)) return {};
  return {plain.cylinders, plain.heads, plain.sectors, plain.sectorSize(),
          plain.cylinders * plain.heads * plain.sectors};
}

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

// The -v line of image `number`, selected in `source` and read as `image`.
void listImage(const Options& options, const d88::DiskSource& source, int32_t number,
               const ImageReading::Image& image, const Reporting& reporting) {
  if (!options.verbose) return;
  reporting.listing.image(number, source, image.fileSystem);
}

// What track slot 0 of the image selected in `source` holds, in the words of
// the unread-image message: its records and their sizes.
std::string firstTrackText(d88::DiskSource& source, const Encoding& shown) {
  // A crafted track may hold 65,535 records; the first that a bid looks at
  // say what it is.
  d88::RecordId ids[d88fs::kMostIdsLookedAt];
  const int32_t count = source.recordIds(0, ids, d88fs::kMostIdsLookedAt);
  if (count == 0) return shown.text(kNoRecords);
  std::vector<int32_t> sizes;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t code = ids[i].n;
    // Size codes past 7 name no size a disk has; they show as the code.
    const int32_t size = code <= 7 ? 128 << code : -code;
    if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
  }
  std::string sizeText;
  for (const int32_t size : sizes) {
    if (!sizeText.empty()) sizeText += "/";
    sizeText += size > 0 ? std::to_string(size) : "N=" + std::to_string(-size);
  }
  const std::string records = std::to_string(count) + (count == d88fs::kMostIdsLookedAt ? "+" : "");
  const std::string format = shown.text(kTrackRecords);
  const int size = std::snprintf(nullptr, 0, format.c_str(), records.c_str(), sizeText.c_str());
  std::string text(static_cast<size_t>(size > 0 ? size : 0) + 1, '\0');
  std::snprintf(&text[0], text.size(), format.c_str(), records.c_str(), sizeText.c_str());
  text.pop_back();
  return text;
}

// Reports an image that ImageReading did not read; true when it was
// selected and is so missing from the run.
bool reportNotRead(const Options& options, d88::DiskSource& source, int32_t number,
                   ImageReading::Result result, const Reporting& reporting) {
  switch (result) {
    case ImageReading::Result::kUnread: {
      const std::string system = d88fs::recognisedSystem(source);
      const std::string track = firstTrackText(source, reporting.shown);
      reporting.begin();
      if (system.empty()) {
        std::fprintf(reporting.messages, reporting.shown.text(kUnreadImage).c_str(),
                     static_cast<int>(number), track.c_str());
      } else {
        std::fprintf(reporting.messages, reporting.shown.text(kUnreadRecognised).c_str(),
                     static_cast<int>(number), recognisedLabel(system, reporting.shown).c_str(),
                     track.c_str());
      }
      return true;
    }
    case ImageReading::Result::kRefused:
      reporting.begin();
      std::fprintf(reporting.messages, reporting.shown.text(kNotThisFileSystem).c_str(),
                   static_cast<int>(number), options.fileSystem.c_str());
      return true;
    case ImageReading::Result::kRead:
    case ImageReading::Result::kNotSelected:
      break;
  }
  return false;
}

bool reportCutShort(const d88::DiskSource& source, int32_t number, const Reporting& reporting) {
  const int64_t lacking = source.bytesLacking();
  if (lacking == 0) return false;
  reporting.begin();
  std::fprintf(reporting.messages, reporting.shown.text(kCutShortImage).c_str(),
               static_cast<int>(number), std::to_string(lacking).c_str());
  return true;
}

int32_t reportTrailingBytes(const d88::D88Reader& reader, const Reporting& reporting,
                            bool* reported) {
  const int64_t trailing = reader.trailingBytes();
  if (trailing == 0) return 0;
  *reported = true;
  const int64_t lacking = reader.trailingImageLacking();
  if (lacking > 0) {
    std::fprintf(reporting.messages, reporting.shown.text(kCutShortImage).c_str(),
                 static_cast<int>(reader.imageCount() + 1), std::to_string(lacking).c_str());
    return 1;
  }
  reporting.withArgument(kTrailingBytes, std::to_string(trailing));
  return 0;
}

bool reportChangedContainer(const d88::D88Reader& reader, const std::string& container,
                            const Reporting& reporting) {
  if (!reader.changedWhileOpen()) return false;
  reporting.withArgument(kContainerChanged, container);
  return true;
}

// The number of the last image that `options` select, 0 for none.
int32_t lastSelectedImage(const Options& options, int32_t images) {
  int32_t last = 0;
  for (int32_t number = 1; number <= images; ++number) {
    if (options.selectsImage(number)) last = number;
  }
  return last;
}

// Whether everything printed to `listing` has been written; a listing that
// could not be (a full disk, a reader that went away) is a failed run,
// reported here.
bool listingWritten(std::FILE* listing, const Reporting& reporting) {
  if (std::fflush(listing) == 0 && !std::ferror(listing)) return true;
  reporting.writeFailure("-");
  return false;
}

}  // namespace d88unpack
