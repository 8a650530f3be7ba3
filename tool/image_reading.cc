#include "tool/image_reading.h"

#include <utility>

#include "fs/fat/fat_file_system.h"
#include "tool/messages.h"

namespace d88unpack {

const char* fileSystemLabel(const std::string& name) {
  for (const FileSystemLabel& entry : kFileSystemLabels) {
    if (name == entry.name) return entry.label;
  }
  return nullptr;
}

ImageReading::ImageReading(d88::DiskSource& source, d88fs::VolumeBuffers& buffers,
                           const Options& options)
    : source_(source), options_(options), systems_(d88fs::makeFileSystems(buffers)) {
  forced_ = d88fs::findFileSystem(systems_, options.fileSystem);
  fat_ = d88fs::findFileSystem(systems_, d88fs::FatFileSystem::kName);
  auto* const fixed = static_cast<d88fs::FixedFileSystem*>(
      d88fs::findFileSystem(systems_, d88fs::FixedFileSystem::kName));
  // -b has always taken long names on every volume it reads.
  fixed->setLongNames(options.bootSector);
  fixed_ = fixed;
}

ImageReading::Image ImageReading::loaded(d88fs::FileSystem& system, const d88fs::Bid& bid) {
  Image image;
  image.volume = system.load(source_);
  if (image.volume == nullptr) {
    image.result = Result::kUnread;
    return image;
  }
  image.result = Result::kRead;
  ImageFileSystem& shown = image.fileSystem;
  shown.name = system.name();
  const char* const label = fileSystemLabel(shown.name);
  shown.label = label != nullptr ? label : system.name();
  shown.geometry = image.volume->geometry();
  shown.diskFields = image.volume->diskFields();
  shown.bid = bid;
  shown.bootSectorOption = options_.bootSector;
  shown.shownOnLine = options_.bootSector || forced_ != nullptr || &system != fixed_;
  return image;
}

d88fs::Bid ImageReading::bestLayout(d88fs::FileSystem& system) {
  int32_t best = 0;
  d88fs::Bid bestBid;
  for (int32_t layout = 0; layout < source_.layoutCount(); ++layout) {
    source_.selectLayout(layout);
    d88fs::Bid bid = system.bid(source_);
    if (layout == 0 || bid.score > bestBid.score) {
      best = layout;
      bestBid = std::move(bid);
    }
  }
  source_.selectLayout(best);
  return bestBid;
}

ImageReading::Image ImageReading::read(int32_t number) {
  source_.selectImage(number - 1);
  const bool selected = options_.selectsImage(number);
  Image image;
  if (options_.bootSector) {
    // Only the selected images are read, each on its own: nothing carries
    // over.
    if (!selected) return image;
    const d88fs::Bid bootBid = bestLayout(*fat_);
    if (bootBid.score <= 0) source_.selectLayout(0);
    fixed_->forget();
    fixed_->pass(source_);
    const d88fs::Bid fixedBid = fixed_->bid(source_);
    const std::vector<std::pair<std::string, d88fs::Bid>> bids = {{fat_->name(), bootBid},
                                                                   {fixed_->name(), fixedBid}};
    if (bootBid.score > 0) {
      image = loaded(*fat_, bootBid);
      image.bids = bids;
      if (image.result == Result::kRead) return image;
    }
    if (fixedBid.findsNothing) {
      image.result = Result::kUnread;
    } else {
      image = loaded(*fixed_, fixedBid);
    }
    image.bids = bids;
    return image;
  }
  for (const auto& system : systems_) system->pass(source_);
  if (!selected) return image;
  if (forced_ != nullptr) {
    const d88fs::Bid bid = bestLayout(*forced_);
    if (bid.score > 0) image = loaded(*forced_, bid);
    if (image.result != Result::kRead) image.result = Result::kRefused;
    image.bids = {{forced_->name(), bid}};
    return image;
  }
  const d88fs::Detection detection = d88fs::detect(systems_, source_);
  if (detection.chosen == nullptr || detection.unread) {
    image.result = Result::kUnread;
  } else {
    image = loaded(*detection.chosen, detection.bid);
  }
  for (size_t k = 0; k < systems_.size(); ++k) {
    image.bids.emplace_back(systems_[k]->name(), detection.bids[k]);
  }
  return image;
}

}  // namespace d88unpack
