/*
 * Decides which file system reads an image, and in which of the source's layouts. Detection
 * collects a bid from each system in each layout, keeps the best result, and leaves its layout
 * selected so that load() reads the same one. A policy can instead force one system by name, or
 * try the boot sector's reading and then the fallback. The list of systems, their owners and the
 * bids share one order, with the fallback last, and the code relies on that for its indices.
 */
#include "d88fs/file_systems.h"

#include "fs/fat/fat_file_system.h"
#include "fs/fbasic/fbasic_file_system.h"
#include "fs/hubasic/hubasic_file_system.h"
#include "fs/n88/n88_file_system.h"

namespace d88fs {

namespace {

// A name and a plain function pointer, so the table can be constexpr and the names listed without
// building any file system.
struct Registration {
  const char* name;
  std::unique_ptr<FileSystem> (*make)();
};

template <typename System>
std::unique_ptr<FileSystem> make() {
  return std::make_unique<System>();
}

template <typename System>
constexpr Registration registration() {
  return {System::kName, &make<System>};
}

// Every file system but the fallback, one line each. The order settles
// equal bids.
constexpr Registration kRegistered[] = {
    registration<fat::FatFileSystem>(),
    registration<hubasic::HuBasicFileSystem>(),
    registration<n88::N88FileSystem>(),
    registration<fbasic::FBasicFileSystem>(),
};
// The file system of the oldest disks, which every image is read as when
// nothing else bids: registered last.
using Fallback = fat::FixedFileSystem;
// The boot sector's reading (ReadingPolicy::kBootSector).
using BootSector = fat::FatFileSystem;

// Whether detection `a` makes a better reading than `b`.
bool better(const Detection& a, const Detection& b) {
  const bool aReads = a.chosen != nullptr && !a.unread;
  const bool bReads = b.chosen != nullptr && !b.unread;
  // A layout that would be read beats one that would not, whatever they bid; next comes a claim by
  // the fallback, then the score. Equal scores give false, which keeps the earlier layout.
  if (aReads != bReads) return aReads;
  if (a.claimed != b.claimed) return a.claimed;
  return a.bid.score > b.bid.score;
}

}  // namespace

std::vector<std::string> fileSystemNames() {
  std::vector<std::string> names;
  for (const Registration& r : kRegistered) names.emplace_back(r.name);
  names.emplace_back(Fallback::kName);
  return names;
}

FileSystems::FileSystems() {
  for (const Registration& r : kRegistered) {
    owned_.push_back(r.make());
    // The kBootSector policy dereferences bootSector_, so BootSector must stay among kRegistered.
    if (std::string(r.name) == BootSector::kName) bootSector_ = owned_.back().get();
  }
  auto fallback = std::make_unique<Fallback>();
  // Kept with its own type, since claims(), findsNothing() and loadAlone() are not part of
  // FileSystem.
  fallback_ = fallback.get();
  owned_.push_back(std::move(fallback));
  for (const std::unique_ptr<FileSystem>& system : owned_) all_.push_back(system.get());
}

FileSystems::~FileSystems() = default;

FileSystem* FileSystems::find(const std::string& name) const {
  for (FileSystem* const system : all_) {
    if (name == system->name()) return system;
  }
  return nullptr;
}

Detection FileSystems::detectInLayout(d88::DiskSource& source) {
  Detection detection;
  detection.layout = source.selectedLayout();
  // all_.size() stands for no winner yet.
  size_t winner = all_.size();
  for (size_t k = 0; k < all_.size(); ++k) {
    detection.bids.push_back(all_[k]->bid(source));
    const Bid& bid = detection.bids.back();
    if (bid.score <= 0) continue;
    // Strictly greater, so of two equal bids the one registered first stays: 12 against 12 changes
    // nothing.
    if (winner == all_.size() || bid.score > detection.bids[winner].score) winner = k;
  }
  // The fallback is registered last and bids least: it wins alone, or where
  // the image is of its own layout.
  const size_t fallback = all_.size() - 1;
  if (detection.bids[fallback].score > 0 && fallback_->claims(source)) {
    winner = fallback;
    detection.claimed = true;
  }
  if (winner == all_.size()) return detection;
  detection.chosen = all_[winner];
  detection.bid = detection.bids[winner];
  bool othersBid = false;
  for (size_t k = 0; k < all_.size(); ++k) {
    othersBid = othersBid || (k != winner && detection.bids[k].score > 0);
  }
  // Set only when the fallback wins with no other bid and finds none of its records; read() then
  // loads nothing.
  detection.unread = winner == fallback && !othersBid && fallback_->findsNothing(source);
  return detection;
}

Detection FileSystems::detect(d88::DiskSource& source) {
  Detection best = detectInLayout(source);
  for (int32_t layout = 1; layout < source.layoutCount(); ++layout) {
    if (!source.selectLayout(layout)) break;
    Detection detection = detectInLayout(source);
    if (better(detection, best)) best = std::move(detection);
  }
  // The loop leaves the last layout tried selected, and the caller's load() reads whichever is
  // selected.
  source.selectLayout(best.layout);
  return best;
}

Bid FileSystems::bestLayout(d88::DiskSource& source, FileSystem& system) {
  int32_t best = 0;
  Bid bestBid;
  for (int32_t layout = 0; layout < source.layoutCount(); ++layout) {
    source.selectLayout(layout);
    Bid bid = system.bid(source);
    // Layout 0 is taken even with a score of 0, so the bid returned is one the system made. Ties
    // keep the lower layout.
    if (layout == 0 || bid.score > bestBid.score) {
      best = layout;
      bestBid = std::move(bid);
    }
  }
  source.selectLayout(best);
  return bestBid;
}

Reading FileSystems::read(d88::DiskSource& source, const ReadingPolicy& policy) {
  Reading reading;
  const auto loaded = [&](FileSystem& system, const Volume* volume, const Bid& bid) {
    // A failed load leaves the result untouched, which the callers test to go on to the fallback
    // or to refuse.
    if (volume == nullptr) return;
    reading.result = Reading::Result::kRead;
    reading.volume = volume;
    reading.system = &system;
    reading.bid = bid;
  };
  switch (policy.kind) {
    case ReadingPolicy::Kind::kBootSector: {
      const Bid bootBid = bestLayout(source, *bootSector_);
      if (bootBid.score <= 0) source.selectLayout(0);
      // Bids on the layout the boot sector's bid settled on, or on layout 0 without one. The two
      // scores are not compared: the boot sector goes first.
      const Bid fallbackBid = fallback_->bid(source);
      reading.bids = {{bootSector_->name(), bootBid}, {fallback_->name(), fallbackBid}};
      if (bootBid.score > 0) loaded(*bootSector_, bootSector_->load(source), bootBid);
      if (reading.result != Reading::Result::kRead && !fallback_->findsNothing(source)) {
        loaded(*fallback_, fallback_->loadAlone(source), fallbackBid);
      }
      return reading;
    }
    case ReadingPolicy::Kind::kForced: {
      FileSystem* const system = find(policy.fileSystem);
      if (system == nullptr) return reading;
      const Bid bid = bestLayout(source, *system);
      reading.bids = {{system->name(), bid}};
      if (bid.score > 0) loaded(*system, system->load(source), bid);
      // No other system is tried when the one asked for does not bid or does not load.
      if (reading.result != Reading::Result::kRead) reading.result = Reading::Result::kRefused;
      return reading;
    }
    case ReadingPolicy::Kind::kDetect:
      break;
  }
  const Detection detection = detect(source);
  // Filled in before the return below, so an image that is not read still reports its bids.
  for (size_t k = 0; k < all_.size(); ++k) {
    reading.bids.emplace_back(all_[k]->name(), detection.bids[k]);
  }
  if (detection.chosen == nullptr || detection.unread) return reading;
  loaded(*detection.chosen, detection.chosen->load(source), detection.bid);
  reading.byFallback = reading.result == Reading::Result::kRead && detection.chosen == fallback_;
  return reading;
}

}  // namespace d88fs
