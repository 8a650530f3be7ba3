#include "fs/file_systems.h"

#include <type_traits>
#include <utility>

#include "fs/fat/fat_file_system.h"
#include "fs/hubasic/hubasic_file_system.h"
#include "fs/n88/n88_file_system.h"

namespace d88fs {

namespace {

struct Registration {
  const char* name;
  std::unique_ptr<FileSystem> (*make)(VolumeBuffers& fixedBuffers);
};

template <typename System>
std::unique_ptr<FileSystem> make(VolumeBuffers& fixedBuffers) {
  if constexpr (std::is_constructible_v<System, VolumeBuffers&>) {
    return std::make_unique<System>(fixedBuffers);
  } else {
    (void)fixedBuffers;
    return std::make_unique<System>();
  }
}

template <typename System>
constexpr Registration registration() {
  return {System::kName, &make<System>};
}

// Every file system, one line each. The order settles equal bids.
constexpr Registration kRegistered[] = {
    registration<FatFileSystem>(),
    registration<hubasic::HuBasicFileSystem>(),
    registration<n88::N88FileSystem>(),
    registration<FixedFileSystem>(),
};

}  // namespace

std::vector<std::string> fileSystemNames() {
  std::vector<std::string> names;
  for (const Registration& r : kRegistered) names.emplace_back(r.name);
  return names;
}

FileSystemList makeFileSystems(VolumeBuffers& fixedBuffers) {
  FileSystemList systems;
  for (const Registration& r : kRegistered) systems.push_back(r.make(fixedBuffers));
  return systems;
}

FileSystem* findFileSystem(const FileSystemList& systems, const std::string& name) {
  for (const std::unique_ptr<FileSystem>& system : systems) {
    if (name == system->name()) return system.get();
  }
  return nullptr;
}

namespace {

// The detection among `systems` in the layout selected in `source`.
Detection detectInLayout(const FileSystemList& systems, d88::DiskSource& source) {
  Detection detection;
  detection.layout = source.selectedLayout();
  size_t winner = systems.size();
  for (size_t k = 0; k < systems.size(); ++k) {
    detection.bids.push_back(systems[k]->bid(source));
    const Bid& bid = detection.bids.back();
    if (bid.score <= 0) continue;
    const bool decisiveBefore = winner < systems.size() && detection.bids[winner].decisive;
    if (winner == systems.size() ||
        (!decisiveBefore && (bid.decisive || bid.score > detection.bids[winner].score))) {
      winner = k;
    }
  }
  if (winner == systems.size()) return detection;
  detection.chosen = systems[winner].get();
  detection.bid = detection.bids[winner];
  bool othersBid = false;
  for (size_t k = 0; k < systems.size(); ++k) {
    othersBid = othersBid || (k != winner && detection.bids[k].score > 0);
  }
  detection.unread = detection.bid.findsNothing && !othersBid;
  return detection;
}

// Whether detection `a` makes a better reading than `b`.
bool better(const Detection& a, const Detection& b) {
  const bool aReads = a.chosen != nullptr && !a.unread;
  const bool bReads = b.chosen != nullptr && !b.unread;
  if (aReads != bReads) return aReads;
  if (a.bid.decisive != b.bid.decisive) return a.bid.decisive;
  return a.bid.score > b.bid.score;
}

}  // namespace

Detection detect(const FileSystemList& systems, d88::DiskSource& source) {
  Detection best = detectInLayout(systems, source);
  for (int32_t layout = 1; layout < source.layoutCount(); ++layout) {
    if (!source.selectLayout(layout)) break;
    Detection detection = detectInLayout(systems, source);
    if (better(detection, best)) best = std::move(detection);
  }
  source.selectLayout(best.layout);
  return best;
}

}  // namespace d88fs
