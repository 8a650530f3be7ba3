/*
 * Settles the reading policy once from the options, then applies it to each image asked for and
 * gathers what a listing shows of it. The source is moved to the image before the selection is
 * checked, so it stands there even when the image is skipped. Only a successful reading fills in
 * the volume and the file system's description.
 */
#include "tool/image_reading.h"

#include "tool/messages.h"

namespace d88unpack {

const char* fileSystemLabel(const std::string& name) {
  for (const FileSystemLabel& entry : kFileSystemLabels) {
    if (name == entry.name) return entry.label;
  }
  return nullptr;
}

ImageReading::ImageReading(d88::DiskSource& source, const Options& options)
    : source_(source), options_(options) {
  // The boot sector option wins where a file system is named too.
  if (options.bootSector) {
    policy_.kind = d88fs::ReadingPolicy::Kind::kBootSector;
  } else if (!options.fileSystem.empty()) {
    policy_.kind = d88fs::ReadingPolicy::Kind::kForced;
    policy_.fileSystem = options.fileSystem;
  }
}

ImageReading::Image ImageReading::read(int32_t number) {
  source_.selectImage(number - 1);
  Image image;
  if (!options_.selectsImage(number)) return image;
  const d88fs::Reading reading = systems_.read(source_, policy_);
  // Copied before the result is looked at, so unread and refused images carry their bids too.
  image.bids = reading.bids;
  switch (reading.result) {
    case d88fs::Reading::Result::kUnread:
      image.result = Result::kUnread;
      return image;
    case d88fs::Reading::Result::kRefused:
      image.result = Result::kRefused;
      return image;
    case d88fs::Reading::Result::kRead:
      break;
  }
  image.result = Result::kRead;
  image.volume = reading.volume;
  ImageFileSystem& shown = image.fileSystem;
  shown.name = reading.system->name();
  const char* const label = fileSystemLabel(shown.name);
  shown.label = label != nullptr ? label : reading.system->name();
  shown.layoutMediaByte = image.volume->layoutMediaByte();
  shown.geometry = image.volume->geometry();
  shown.diskFields = image.volume->diskFields();
  shown.bid = reading.bid;
  shown.bootSectorOption = options_.bootSector;
  // The -v line has always shown the media alone for the oldest disks.
  shown.shownOnLine = !reading.byFallback;
  return image;
}

}  // namespace d88unpack
