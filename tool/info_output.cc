/*
 * Turns each selected image into a block of text lines or a one-line JSON object. `writeInfo`
 * drives the loop: it reads an image, surveys its tracks once, and hands the same reading and
 * survey to either `printText` or `printJson`. Irregularities go through a pair of switches, one
 * giving words and one giving JSON members, which must be kept in step when a kind is added.
 * Single writes are not checked; `writeInfo` tests the listing once after the loop and lets that
 * decide the exit status first.
 */
#include "tool/info_output.h"

#include <algorithm>
#include <string>
#include <vector>

#include "d88fs/recognition.h"
#include "tool/image_survey.h"
#include "tool/listing.h"
#include "tool/messages.h"
#include "tool/run_support.h"

namespace d88unpack {

namespace {

// Empty text marks the first value, which works because `std::to_string` never gives an empty
// string. {128, 256} with "/" gives "128/256", and no values give "".
std::string joined(const std::vector<int32_t>& values, const char* separator) {
  std::string text;
  for (const int32_t value : values) {
    if (!text.empty()) text += separator;
    text += std::to_string(value);
  }
  return text;
}

// `format` (a text of messages.h), shown by `shown`, filled with `args`.
template <typename... Args>
std::string filled(const Encoding& shown, const char* format, Args... args) {
  // The arguments pass through C varargs, so a string must come as a `const char*` and each type
  // must match the format that `shown` returns.
  const std::string text = shown.text(format);
  // The first call only measures; its count leaves out the closing NUL, hence the extra byte below
  // and the `pop_back` at the end. A negative count, meaning a formatting error, is taken as 0 and
  // leads to an empty line.
  const int size = std::snprintf(nullptr, 0, text.c_str(), args...);
  std::string line(static_cast<size_t>(size > 0 ? size : 0) + 1, '\0');
  std::snprintf(&line[0], line.size(), text.c_str(), args...);
  line.pop_back();
  return line;
}

// `first` and `second` change meaning with the kind: cylinder and head for a foreign ID, size code
// and data size for a mismatch, bytes held and data size for cut data. Their order must match the
// conversions in each message.
std::string irregularityText(const Irregularity& i, const Encoding& shown) {
  switch (i.kind) {
    case Irregularity::Kind::kTrackAbsent:
      return shown.text(kTrackAbsent);
    case Irregularity::Kind::kTrackEmpty:
      return shown.text(kTrackEmpty);
    case Irregularity::Kind::kOutOfOrder:
      return shown.text(kOutOfOrder);
    case Irregularity::Kind::kDuplicateId:
      return shown.text(kDuplicateId);
    case Irregularity::Kind::kForeignId:
      return filled(shown, kForeignId, i.first, i.second);
    case Irregularity::Kind::kSizeMismatch:
      return filled(shown, kSizeMismatch, i.first, i.second);
    case Irregularity::Kind::kDeletedMark:
      return shown.text(kDeletedMark);
    case Irregularity::Kind::kStatus:
      return filled(shown, kStatus, i.first);
    case Irregularity::Kind::kCutShort:
      return filled(shown, kCutShort, i.first, i.second);
    case Irregularity::Kind::kCountMismatch:
      return filled(shown, kCountMismatch, i.first, i.second);
  }
  return "";
}

// The JSON members an irregularity adds to its kind.
std::string irregularityObject(const Irregularity& i) {
  // A negative record number marks a finding about the track as a whole, written as null. `object`
  // stops right after the colon of "kind", so each case supplies the value and the closing brace.
  std::string object = "{\"track\":" + std::to_string(i.track) + ",\"record\":" +
                       (i.record < 0 ? std::string("null") : std::to_string(i.record)) +
                       ",\"kind\":";
  // Finishes the object for kinds with two numbers: cylinder 9 and head 0 on track 4, record 1
  // give {"track":4,"record":1,"kind":"foreignId","cylinder":9,"head":0}.
  const auto pair = [&](const char* kind, const char* first, const char* second) {
    return object + "\"" + kind + "\",\"" + first + "\":" + std::to_string(i.first) + ",\"" +
           second + "\":" + std::to_string(i.second) + "}";
  };
  switch (i.kind) {
    case Irregularity::Kind::kTrackAbsent:
      return object + "\"trackAbsent\"}";
    case Irregularity::Kind::kTrackEmpty:
      return object + "\"trackEmpty\"}";
    case Irregularity::Kind::kOutOfOrder:
      return object + "\"outOfOrder\"}";
    case Irregularity::Kind::kDuplicateId:
      return object + "\"duplicateId\"}";
    case Irregularity::Kind::kForeignId:
      return pair("foreignId", "cylinder", "head");
    case Irregularity::Kind::kSizeMismatch:
      return pair("sizeMismatch", "sizeCode", "dataSize");
    case Irregularity::Kind::kDeletedMark:
      return object + "\"deletedMark\"}";
    case Irregularity::Kind::kStatus:
      return object + "\"status\",\"status\":" + std::to_string(i.first) + "}";
    case Irregularity::Kind::kCutShort:
      return pair("cutShort", "held", "dataSize");
    case Irregularity::Kind::kCountMismatch:
      return pair("countMismatch", "sectorCount", "records");
  }
  // Keeps the object valid JSON even for a kind outside the enumerators.
  return object + "null}";
}

// Appends `value` in decimal to *text.
void appendDecimal(uint8_t value, std::string* text) {
  // Digits go straight into the buffer, with no temporary string per number. 105 passes both tests
  // and gives 1, 0, 5, so the inner zero is kept; 7 passes neither and gives one digit.
  if (value >= 100) text->push_back(static_cast<char>('0' + value / 100));
  if (value >= 10) text->push_back(static_cast<char>('0' + value / 10 % 10));
  text->push_back(static_cast<char>('0' + value % 10));
}

// The ID of a record as `separator`-separated decimals, C, H, R and N,
// appended to *text.
void appendId(const d88::RecordHeader& r, char separator, std::string* text) {
  // With '/' an ID reads 39/1/5/3 in the text output; with ',' the same call fills a JSON array.
  appendDecimal(r.c, text);
  text->push_back(separator);
  appendDecimal(r.h, text);
  text->push_back(separator);
  appendDecimal(r.r, text);
  text->push_back(separator);
  appendDecimal(r.n, text);
}

// The IDs of a track's records, "C/H/R/N" each, separated by spaces, in
// *text in place of what it held. One buffer serves every track: with -v a
// crafted container's 64 images of 164 tracks make 10,000 such lines.
void recordIds(const ImageSurvey& survey, const TrackSurvey& track, std::string* text) {
  text->clear();
  const d88::RecordHeader* const records = survey.recordsOf(track);
  for (size_t k = 0; k < track.count; ++k) {
    if (k > 0) text->push_back(' ');
    appendId(records[k], '/', text);
  }
}

// What the image shows where no file system reads it.
std::string unreadText(d88::DiskSource& source, const Encoding& shown) {
  const std::string system = d88fs::recognisedSystem(source);
  const std::string track = firstTrackText(source, shown);
  if (system.empty()) return track;
  return filled(shown, kRecognised, recognisedLabel(system, shown).c_str()) + ", " + track;
}

// The temporaries behind each `c_str()` live until the end of the full expression, so they must
// stay inside the call that uses them.
void printText(d88::DiskSource& source, int32_t number, const ImageReading::Image& image,
               const ImageSurvey& survey, const Options& options, const Encoding& shown,
               std::FILE* listing) {
  std::fputs(filled(shown, kInfoImage, static_cast<int>(number),
                    shown.show(source.imageName()).text.c_str())
                 .c_str(),
             listing);
  const d88fs::Geometry plainGeometry = layoutSectorMap(source);
  if (source.hasHeader()) {
    std::fputs(filled(shown, kInfoHeader,
                      shown.text(source.writeProtect() != 0 ? kYes : kNo).c_str(),
                      mediaTypeName(source.mediaType()).c_str(),
                      static_cast<int>(source.imageSize()))
                   .c_str(),
               listing);
  } else {
    std::fputs(filled(shown, kInfoPlain, plainGeometry.text().c_str()).c_str(), listing);
  }
  if (image.result == ImageReading::Result::kRead) {
    // The file system's words for what it found stay -j's "reason"; the
    // line gives its label and geometry, in the tool's own texts.
    std::fputs(filled(shown, kInfoFileSystem, image.fileSystem.name.c_str(),
                      fileSystemText(image.fileSystem, shown).c_str())
                   .c_str(),
               listing);
  } else {
    std::fputs(filled(shown, kInfoNoFileSystem, unreadText(source, shown).c_str()).c_str(),
               listing);
  }
  std::string bids;
  for (const auto& bid : image.bids) {
    if (!bids.empty()) bids += ", ";
    bids += bid.first + " " + std::to_string(bid.second.score);
  }
  std::fputs(filled(shown, kInfoBids, bids.c_str()).c_str(), listing);
  std::string densities;
  if (survey.doubleDensity) densities = shown.text(kDoubleDensity);
  // A disk with both densities gets both labels with a slash between them; with neither, the text
  // stays empty.
  if (survey.singleDensity) {
    densities += (densities.empty() ? "" : "/") + shown.text(kSingleDensity);
  }
  std::fputs(filled(shown, kInfoGeometry, static_cast<int>(survey.cylinders),
                    static_cast<int>(survey.heads), joined(survey.recordsPerTrack, "/").c_str(),
                    joined(survey.recordSizes, "/").c_str(), densities.c_str())
                 .c_str(),
             listing);
  if (options.verbose) {
    // Looked up once for the whole loop and printed with `fprintf` directly, so that no format or
    // line string is built for each track.
    const std::string format = shown.text(kInfoTrack);
    std::string ids;
    for (const TrackSurvey& track : survey.tracks) {
      if (track.count == 0) continue;
      recordIds(survey, track, &ids);
      std::fprintf(listing, format.c_str(), static_cast<int>(track.slot), ids.c_str());
    }
  }
  const size_t count = survey.irregularityCount;
  for (size_t k = 0; k < survey.irregularities.size(); ++k) {
    const Irregularity& i = survey.irregularities[k];
    const std::string what = irregularityText(i, shown);
    std::fputs((i.record < 0 ? filled(shown, kInfoTrack, static_cast<int>(i.track), what.c_str())
                             : filled(shown, kInfoRecord, static_cast<int>(i.track),
                                      static_cast<int>(i.record), what.c_str()))
                   .c_str(),
               listing);
  }
  // The count covers everything found while the list stops at the limit: 348 found with 256 kept
  // prints 92 more.
  if (count > kMostIrregularitiesKept) {
    std::fputs(filled(shown, kMoreIrregularities,
                      static_cast<int>(count - kMostIrregularitiesKept))
                   .c_str(),
               listing);
  }
}

// Builds the whole object in memory and writes it with a single call, so each image takes one
// line.
void printJson(d88::DiskSource& source, int32_t number, const ImageReading::Image& image,
               const ImageSurvey& survey, const Options& options, const Encoding& utf8,
               std::FILE* listing) {
  const std::string name = source.imageName();
  const d88fs::Geometry plainGeometry = layoutSectorMap(source);
  std::string object = "{\"container\":" + jsonString(options.container) +
                       ",\"image\":" + std::to_string(number) + ",\"source\":\"" +
                       sourceName(source) + "\"";
  if (source.hasHeader()) {
    // The name is given twice: as readable text through `utf8`, and as the hex of its stored
    // bytes, so that these can be recovered whatever the conversion does.
    object += ",\"imageName\":" + jsonString(utf8.show(name).text) +
              ",\"storedImageName\":\"" + hexBytes(name) + "\"" +
              ",\"writeProtect\":" + std::to_string(source.writeProtect()) +
              ",\"media\":\"" + mediaTypeName(source.mediaType()) + "\"" +
              ",\"mediaByte\":" + std::to_string(source.mediaType());
  } else {
    object += ",\"plainGeometry\":{" + geometryObject(plainGeometry) + "}";
  }
  object += ",\"size\":" + std::to_string(source.imageSize()) + ",\"fileSystem\":";
  const bool read = image.result == ImageReading::Result::kRead;
  if (read) {
    const ImageFileSystem& fs = image.fileSystem;
    object += "{\"name\":" + jsonString(fs.name) + ",\"geometry\":{" +
              geometryObject(fs.geometry) + "},\"bid\":" + std::to_string(fs.bid.score) +
              ",\"reason\":" + jsonString(fs.bid.reason) + "}";
  } else {
    object += "null";
  }
  object += ",\"bids\":{";
  for (size_t k = 0; k < image.bids.size(); ++k) {
    object += (k > 0 ? ",\"" : "\"") + image.bids[k].first +
              "\":" + std::to_string(image.bids[k].second.score);
  }
  // Asked only when no file system reads the image, so "recognised" is null both for a read image
  // and for one where nothing is recognised.
  const std::string system = read ? "" : d88fs::recognisedSystem(source);
  object += "},\"recognised\":" + (system.empty() ? std::string("null") : jsonString(system));
  // `none` stands in when the survey lists no track, so "firstTrack" is written for every image.
  // The reference binds to it without a copy, so `none` must outlive `first`.
  const TrackSurvey none;
  const TrackSurvey& first = survey.tracks.empty() ? none : survey.tracks[0];
  std::vector<int32_t> firstSizes;
  for (size_t k = 0; k < first.count; ++k) {
    const d88::RecordHeader& r = survey.recordsOf(first)[k];
    // The size code doubles 128 at each step: 1 gives 256, 3 gives 1024, 7 gives 16384. A code
    // above 7 is recorded as 0, which also keeps the shift within range.
    const int32_t size = r.n <= 7 ? 128 << r.n : 0;
    // Keeps distinct sizes in the order they first appear, so 256, 1024, 256 gives 256,1024.
    if (std::find(firstSizes.begin(), firstSizes.end(), size) == firstSizes.end()) {
      firstSizes.push_back(size);
    }
  }
  object += ",\"firstTrack\":{\"records\":" + std::to_string(first.count) +
            ",\"recordSizes\":[" + joined(firstSizes, ",") + "]}";
  object += ",\"geometry\":{\"cylinders\":" + std::to_string(survey.cylinders) +
            ",\"heads\":" + std::to_string(survey.heads) + ",\"recordsPerTrack\":[" +
            joined(survey.recordsPerTrack, ",") + "],\"recordSizes\":[" +
            joined(survey.recordSizes, ",") + "],\"densities\":[";
  if (survey.doubleDensity) object += "\"double\"";
  if (survey.singleDensity) object += survey.doubleDensity ? ",\"single\"" : "\"single\"";
  object += "]},\"irregularities\":[";
  const size_t count = survey.irregularityCount;
  for (size_t k = 0; k < survey.irregularities.size(); ++k) {
    object += (k > 0 ? "," : "") + irregularityObject(survey.irregularities[k]);
  }
  object += "]";
  // The key appears only when the list was cut off, so its absence means that the list is
  // complete.
  if (count > kMostIrregularitiesKept) {
    object += ",\"moreIrregularities\":" + std::to_string(count - kMostIrregularitiesKept);
  }
  if (options.verbose) {
    object += ",\"tracks\":[";
    // Empty tracks are skipped, so the index can't tell whether a comma is due: if the first were
    // empty, testing it would leave a comma at the head of the array.
    bool any = false;
    for (const TrackSurvey& track : survey.tracks) {
      if (track.count == 0) continue;
      object += std::string(any ? "," : "") + "{\"track\":" + std::to_string(track.slot) +
                ",\"records\":[";
      for (size_t k = 0; k < track.count; ++k) {
        object += k > 0 ? ",[" : "[";
        appendId(survey.recordsOf(track)[k], ',', &object);
        object += ']';
      }
      object += "]}";
      any = true;
    }
    object += "]";
  }
  std::fputs((object + "}\n").c_str(), listing);
}

}  // namespace

int writeInfo(d88::DiskSource& source, ImageReading& images, const Options& options,
              const Reporting& reporting, const Encoding& shown, const Encoding& utf8,
              std::FILE* listing) {
  bool unread = false;
  const int32_t count = source.imageCount();
  const int32_t last = lastSelectedImage(options, count);
  for (int32_t number = 1; number <= last; ++number) {
    // `surveyImage` and the printers are given `source` with no call that selects an image in
    // between, so they depend on the state it is in here; keep the read ahead of them.
    const ImageReading::Image image = images.read(number);
    // Skipped before the flags are touched, so an image left out by the options doesn't affect the
    // exit status.
    if (image.result == ImageReading::Result::kNotSelected) continue;
    unread = unread || image.result != ImageReading::Result::kRead;
    // The call stands on the left of `||` so that it runs even when `unread` is already true; the
    // other way round, short-circuiting would lose the report. A cut-short image thus gives status
    // 2 even if its file system was read.
    unread = reportCutShort(source, number, reporting) || unread;
    const ImageSurvey survey = surveyImage(source);
    if (options.json) {
      printJson(source, number, image, survey, options, utf8, listing);
    } else {
      printText(source, number, image, survey, options, shown, listing);
    }
  }
  // Done before the write check so that missing images are reported even when the listing failed.
  // That failure then takes precedence: 1 is returned whatever the flags say.
  const bool missing = reportMissingImages(options, count, reporting);
  if (!listingWritten(listing, reporting)) return 1;
  return unread || missing ? 2 : 0;
}

}  // namespace d88unpack
