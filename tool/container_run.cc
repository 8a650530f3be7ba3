#include "tool/container_run.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tool/directory_walk.h"
#include "tool/extract.h"
#include "tool/list_output.h"
#include "tool/messages.h"
#include "tool/pipe_output.h"
#include "tool/test_output.h"
#include "tool/volume_loader.h"

namespace d88unpack {

namespace {

std::unique_ptr<EntryOutput> makeOutput(const Options& options, const FileIdentity& container,
                                        std::FILE* listing, std::FILE* messages) {
  switch (options.mode) {
    case Mode::kList:
      return std::make_unique<ListOutput>(listing);
    case Mode::kTest:
      return std::make_unique<TestOutput>(listing, messages);
    case Mode::kPipe:
      return std::make_unique<PipeOutput>(listing, messages);
    case Mode::kExtract:
      break;
  }
  return std::make_unique<ExtractOutput>(options, container, listing, messages);
}

// The media byte's usual name, or its value.
std::string mediaTypeName(int32_t mediaType) {
  switch (mediaType) {
    case 0x00:
      return "2D";
    case 0x10:
      return "2DD";
    case 0x20:
      return "2HD";
    case 0x30:
      return "1D";
    case 0x40:
      return "1DD";
    default: {
      char text[8];
      std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(mediaType & 0xFF));
      return text;
    }
  }
}

// Reports the part of each -i item past the last of `imageCount` images;
// true when there was any.
bool reportMissingImages(const Options& options, int32_t imageCount, std::FILE* messages) {
  bool missing = false;
  for (const ImageRange& range : options.images) {
    if (range.last <= imageCount) continue;
    const int64_t first = std::max<int64_t>(range.first, imageCount + 1);
    const std::string numbers = first == range.last
                                    ? std::to_string(first)
                                    : std::to_string(first) + "-" + std::to_string(range.last);
    std::fprintf(messages, kNoSuchImage, numbers.c_str());
    missing = true;
  }
  return missing;
}

}  // namespace

int runContainer(d88::D88Reader& reader, VolumeBuffers& volume, const Options& options,
                 const FileIdentity& container, std::FILE* listing, std::FILE* messages) {
  const std::unique_ptr<EntryOutput> output = makeOutput(options, container, listing, messages);
  if (!output->start()) return 1;
  const int32_t images = reader.imageCount();
  int32_t lastSelected = 0;
  for (int32_t number = 1; number <= images; ++number) {
    if (options.selectsImage(number)) lastSelected = number;
  }
  std::vector<bool> matched(options.names.size(), false);
  for (int32_t number = 1; number <= lastSelected; ++number) {
    // Every index below the count names an image found by open().
    reader.selectImage(number - 1);
    reader.setSectorRange(kFirstRecord, kLastRecord);
    const LoadedSectors loaded = loadVolume(reader, volume);
    if (!options.selectsImage(number)) continue;
    if (options.verbose) {
      std::fprintf(listing, kImageLineFormat, static_cast<int>(number), reader.imageName(),
                   mediaTypeName(reader.mediaType()).c_str());
    }
    if (!output->beginImage(number, loaded) ||
        !walkRootDirectory(volume, options.names, &matched, *output)) {
      return 1;
    }
  }
  output->end(images);
  bool missing = reportMissingImages(options, images, messages);
  for (size_t k = 0; k < options.names.size(); ++k) {
    if (matched[k]) continue;
    std::fprintf(messages, kNoMatch, options.names[k].c_str());
    missing = true;
  }
  // A listing that could not be written (a full disk, a reader that went
  // away) is a failed run.
  if (std::fflush(listing) != 0 || std::ferror(listing)) {
    std::fputs(kWriteFailure, messages);
    return 1;
  }
  return missing || output->foundDamage() ? 2 : 0;
}

}  // namespace d88unpack
