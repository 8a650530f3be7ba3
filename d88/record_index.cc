#include "record_index.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "d88/d88_format.h"

namespace d88 {

namespace {

// The most records read from the file in one go when a walk reaches unknown
// bytes.
constexpr uint32_t kBlockRecords = 1024;
// The bytes copied from the window at a time when a block is read.
constexpr size_t kRunBytes = 512;
// Keeps every stop key non-negative: local indices are below kBlockRecords.
constexpr int64_t kStopKeyBias = kBlockRecords;
// What one walk can add beyond the budget before the next check.
constexpr size_t kMostRecords =
    RecordIndex::kMaxIndexedRecords + kMaxRecordsPerWalk + kBlockRecords;
constexpr size_t kFewRecords = 4 * kBlockRecords;
constexpr size_t kInitialSlots = 1024;
constexpr uint32_t kNone = 0xFFFFFFFF;

// The local index of the first entry of the sorted range [begin, end) with
// the given key and a local index of at least `from`, or kNone.
uint32_t firstWithKey(const uint64_t* begin, const uint64_t* end, uint64_t key,
                      uint32_t from) {
  const uint64_t* const it = std::lower_bound(begin, end, key << 32 | from);
  if (it == end || (*it >> 32) != key) return kNone;
  return static_cast<uint32_t>(*it);
}

// Sorts the keys of a block. A track's records usually come in the order
// of their IDs, and their counts agree, so their keys are mostly in order
// already, or in reverse order (the stop keys): those cost one pass.
void sortKeys(std::vector<uint64_t>::iterator begin, std::vector<uint64_t>::iterator end) {
  if (std::is_sorted(begin, end)) return;
  if (std::is_sorted(begin, end, std::greater<uint64_t>())) {
    std::reverse(begin, end);
    return;
  }
  std::sort(begin, end);
}

// The home slot of the record at `position`. Headers with no data, 16 bytes
// apart (the densest a chain can be), have their homes side by side, eight
// to a group of slots, so that reading them touches the table's memory in
// order rather than once a record; where a group lies, and the order within
// it, are a hash of the position's other bits.
size_t slotFor(int64_t position, size_t mask) {
  const uint64_t p = static_cast<uint64_t>(position);
  const uint64_t hash = ((p >> 7) << 4 | (p & 15)) * 0x9E3779B97F4A7C15ull;
  const uint64_t inGroup = ((p >> 4) ^ (hash >> 61)) & 7;
  return static_cast<size_t>((hash >> 20) << 3 | inGroup) & mask;
}

}  // namespace

RecordIndex::RecordIndex() : window_(nullptr) { reset(nullptr); }

void RecordIndex::reset(FileWindow* window) {
  window_ = window;
  forget();
  slots_.assign(kInitialSlots, 0);
  drops_ = 0;
}

void RecordIndex::forget() {
  records_.clear();
  marks_.clear();
  byId_.clear();
  byStop_.clear();
  zeroCounts_.clear();
  blocks_.clear();
}

void RecordIndex::keepWithinBudget() {
  if (records_.size() <= kMaxIndexedRecords) return;
  // The table keeps its size: it fills again as fast, and growing it anew
  // would place every record again at each doubling.
  forget();
  std::fill(slots_.begin(), slots_.end(), 0);
  ++drops_;
}

void RecordIndex::makeRoomForBlock() {
  const size_t needed = records_.size() + kBlockRecords;
  if (needed <= records_.capacity() || records_.capacity() >= kMostRecords) return;
  // Two capacities: room for the records of a disk or two, which is all that
  // most containers ever claim, then the whole budget at once, so that the
  // index is moved once at most and a move holds little besides the new
  // arrays.
  const size_t capacity = needed <= kFewRecords ? kFewRecords : kMostRecords;
  records_.reserve(capacity);
  marks_.reserve(capacity);
  byId_.reserve(capacity);
  byStop_.reserve(capacity);
  zeroCounts_.reserve(capacity);
  blocks_.reserve(capacity);
}

size_t RecordIndex::probe(int64_t position) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = slotFor(position, mask);; slot = (slot + 1) & mask) {
    const uint32_t entry = slots_[slot];
    if (entry == 0 || records_[entry - 1].position == position) return slot;
  }
}

uint32_t RecordIndex::lookUp(int64_t position) const {
  const uint32_t entry = slots_[probe(position)];
  return entry == 0 ? kUnreadable : entry - 1;
}

void RecordIndex::makeRoomForRecord() {
  if (2 * (records_.size() + 1) <= slots_.size()) return;
  // Grow to keep the table at most half full, and place everything again.
  slots_.assign(slots_.size() * 2, 0);
  const size_t mask = slots_.size() - 1;
  for (uint32_t r = 0; r < records_.size(); ++r) {
    size_t slot = slotFor(records_[r].position, mask);
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = r + 1;
  }
}

uint32_t RecordIndex::readBlock(int64_t position, const Reach& reach,
                                int64_t readAheadEnd) {
  makeRoomForBlock();
  const uint32_t first = static_cast<uint32_t>(records_.size());
  // The image's end bounds reading ahead only for a block that starts inside
  // it; a walk that has left its image reads on in whole blocks.
  const bool bounded = position < readAheadEnd;
  uint32_t next = kNotRead;
  // The bytes from `runStart` on, copied from the window a run at a time:
  // headers with little data between them come in one copy.
  uint8_t run[kRunBytes];
  int64_t runStart = 0;
  size_t runHeld = 0;
  int64_t bytes = 0;  // the headers and data of the block's records so far
  for (uint32_t local = 0; local < kBlockRecords; ++local) {
    makeRoomForRecord();
    // One look at the table tells whether the record is known and, if not,
    // where it goes.
    const size_t slot = probe(position);
    if (slots_[slot] != 0) {
      // The chain runs into records already known: link up with them.
      next = slots_[slot] - 1;
      break;
    }
    if (position < runStart ||
        position - runStart + kSectorHeaderSize > static_cast<int64_t>(runHeld)) {
      runStart = position;
      runHeld = window_ == nullptr ? 0 : window_->read(position, run, kRunBytes);
      if (runHeld < kSectorHeaderSize) {
        next = kUnreadable;
        break;
      }
    }
    const uint8_t* const header = run + (position - runStart);
    Record record;
    record.position = position;
    record.id = static_cast<uint32_t>(header[kRecordCylinderOffset]) |
                static_cast<uint32_t>(header[kRecordHeadOffset]) << 8 |
                static_cast<uint32_t>(header[kRecordRecordOffset]) << 16 |
                static_cast<uint32_t>(header[kRecordSizeCodeOffset]) << 24;
    record.sectorCount = readLe16(header + kRecordSectorCountOffset);
    record.dataSize = readLe16(header + kRecordDataSizeOffset);
    records_.push_back(record);
    marks_.push_back({header[kRecordDensityOffset], header[kRecordDeletedOffset],
                      header[kRecordStatusOffset]});
    slots_[slot] = static_cast<uint32_t>(records_.size());
    position += kSectorHeaderSize + record.dataSize;
    bytes += kSectorHeaderSize + record.dataSize;
    // No further: the walk that asked ends here, or its image does.
    const int64_t indexInWalk = reach.walked + local;
    if ((record.sectorCount == 0 && reach.endsAtZero) ||
        indexInWalk == record.sectorCount - 1 || local + 1 >= reach.records ||
        bytes >= reach.bytes || (bounded && position >= readAheadEnd)) {
      break;
    }
  }
  const uint32_t size = static_cast<uint32_t>(records_.size()) - first;
  if (size == 0) return kUnreadable;

  Block block;
  block.first = first;
  block.size = size;
  block.next = next;
  block.nextBlock = kNotRead;
  block.zeroBegin = static_cast<uint32_t>(zeroCounts_.size());
  block.cachedWalked = -1;
  block.cachedStop = kNone;
  for (uint32_t m = 0; m < size; ++m) {
    const Record& record = records_[first + m];
    byId_.push_back(static_cast<uint64_t>(record.id) << 32 | m);
    const int64_t stopKey = int64_t{record.sectorCount} - 1 - m + kStopKeyBias;
    byStop_.push_back(static_cast<uint64_t>(stopKey) << 32 | m);
    if (record.sectorCount == 0) zeroCounts_.push_back(m);
  }
  block.zeroEnd = static_cast<uint32_t>(zeroCounts_.size());
  sortKeys(byId_.begin() + first, byId_.end());
  sortKeys(byStop_.begin() + first, byStop_.end());
  blocks_.push_back(block);
  return first;
}

uint32_t RecordIndex::recordAt(int64_t position, const Reach& reach,
                               int64_t readAheadEnd) {
  const uint32_t known = lookUp(position);
  return known != kUnreadable ? known : readBlock(position, reach, readAheadEnd);
}

uint32_t RecordIndex::blockOf(uint32_t record) const {
  // A walk that reads on into unknown records goes on in the block it has
  // just read, the last.
  if (record >= blocks_.back().first) return static_cast<uint32_t>(blocks_.size() - 1);
  const auto it = std::upper_bound(
      blocks_.begin(), blocks_.end(), record,
      [](uint32_t r, const Block& block) { return r < block.first; });
  return static_cast<uint32_t>(it - blocks_.begin()) - 1;
}

uint32_t RecordIndex::continuation(uint32_t block, const Reach& reach,
                                   int64_t readAheadEnd, uint32_t* nextBlock) {
  if (blocks_[block].next == kNotRead) {
    const Record& last =
        records_[blocks_[block].first + blocks_[block].size - 1];
    const uint32_t next = recordAt(last.position + kSectorHeaderSize + last.dataSize,
                                   reach, readAheadEnd);
    blocks_[block].next = next;
  }
  const uint32_t next = blocks_[block].next;
  if (next == kUnreadable) return next;
  if (blocks_[block].nextBlock == kNotRead) blocks_[block].nextBlock = blockOf(next);
  *nextBlock = blocks_[block].nextBlock;
  return next;
}

uint32_t RecordIndex::stopIn(Block& block, uint32_t from, int64_t walked) const {
  if (from == 0 && block.cachedWalked == walked) return block.cachedStop;
  // The stop rule fires at local index m when the walk's index there,
  // walked + m - from, equals the record's sector count - 1.
  const uint64_t walkKey = static_cast<uint64_t>(walked - from + kStopKeyBias);
  const uint64_t* const stops = byStop_.data() + block.first;
  const uint32_t stop = firstWithKey(stops, stops + block.size, walkKey, from);
  if (from == 0) {
    block.cachedWalked = walked;
    block.cachedStop = stop;
  }
  return stop;
}

bool RecordIndex::findSector(int64_t trackStart, uint32_t id,
                             int64_t readAheadEnd, Sector* sector) {
  keepWithinBudget();
  // A search ends at a record of sector count 0 and goes no further than
  // kMaxRecordsPerWalk records, whatever their bytes.
  const auto reachAt = [](int64_t walked) {
    return Reach{walked, kMaxRecordsPerWalk - walked, INT64_MAX, true};
  };
  uint32_t record = recordAt(trackStart, reachAt(0), readAheadEnd);
  int64_t walked = 0;  // records the walk has looked at before `record`
  uint32_t blockIndex = record != kUnreadable ? blockOf(record) : 0;
  while (record != kUnreadable && walked < kMaxRecordsPerWalk) {
    Block& block = blocks_[blockIndex];
    const uint32_t from = record - block.first;
    // The last local index this walk looks at in this block.
    const uint32_t last = static_cast<uint32_t>(std::min<int64_t>(
        block.size - 1, from + (kMaxRecordsPerWalk - 1 - walked)));

    const uint32_t* const zeros = zeroCounts_.data();
    const uint32_t* const zero =
        std::lower_bound(zeros + block.zeroBegin, zeros + block.zeroEnd, from);
    const uint32_t firstZero = zero == zeros + block.zeroEnd ? kNone : *zero;
    const uint32_t stopRecord = stopIn(block, from, walked);
    const uint32_t stop = std::min(firstZero, stopRecord);
    const uint64_t* const ids = byId_.data() + block.first;
    const uint32_t match = firstWithKey(ids, ids + block.size, id, from);

    // A record of count 0 ends the walk before its ID is looked at; the stop
    // record's own ID still counts.
    if (match <= last && match < firstZero && match <= stopRecord) {
      const Record& found = records_[block.first + match];
      sector->dataPosition = found.position + kSectorHeaderSize;
      sector->dataSize = found.dataSize;
      return true;
    }
    if (stop <= last || last < block.size - 1) return false;
    walked += block.size - from;
    record = continuation(blockIndex, reachAt(walked), readAheadEnd, &blockIndex);
  }
  return false;
}

template <typename Visit>
int32_t RecordIndex::walk(int64_t trackStart, int64_t span, int32_t maxRecords,
                          int64_t readAheadEnd, bool* past, Visit visit) {
  keepWithinBudget();
  *past = false;
  const int64_t most = std::min(maxRecords, kMaxRecordsPerWalk);
  if (most <= 0) return 0;
  // A listing walk passes records of sector count 0.
  uint32_t record = recordAt(trackStart, Reach{0, most, span, false}, readAheadEnd);
  // The block of `record`: searched for only where the walk enters one.
  uint32_t blockIndex = record != kUnreadable ? blockOf(record) : 0;
  int32_t stored = 0;
  int64_t used = 0;  // the bytes of the records visited, and of `record`
  while (record != kUnreadable) {
    used += kSectorHeaderSize + records_[record].dataSize;
    if (used > span) {
      *past = true;
      break;
    }
    visit(record, stored);
    const bool stopRecord = stored == records_[record].sectorCount - 1;
    ++stored;
    if (stopRecord || stored >= most) break;
    if (record + 1 < blocks_[blockIndex].first + blocks_[blockIndex].size) {
      ++record;
      continue;
    }
    record = continuation(blockIndex, Reach{stored, most - stored, span - used, false},
                          readAheadEnd, &blockIndex);
  }
  return stored;
}

int32_t RecordIndex::listIds(int64_t trackStart, uint8_t* destination,
                             int32_t maxIds, int64_t readAheadEnd) {
  bool past = false;
  return walk(trackStart, INT64_MAX, maxIds, readAheadEnd, &past,
              [&](uint32_t record, int32_t k) {
                const uint32_t id = records_[record].id;
                for (int byte = 0; byte < 4; ++byte) {
                  destination[4 * k + byte] = static_cast<uint8_t>(id >> (8 * byte));
                }
              });
}

int32_t RecordIndex::listRecords(int64_t trackStart, int64_t span, RecordHeader* destination,
                                 int64_t* dataPositions, int32_t maxRecords,
                                 int64_t readAheadEnd, bool* past) {
  bool beyond = false;
  const int32_t stored =
      walk(trackStart, span, maxRecords, readAheadEnd, &beyond, [&](uint32_t record, int32_t k) {
        const Record& found = records_[record];
        const Marks& marks = marks_[record];
        RecordHeader& header = destination[k];
        header.c = static_cast<uint8_t>(found.id);
        header.h = static_cast<uint8_t>(found.id >> 8);
        header.r = static_cast<uint8_t>(found.id >> 16);
        header.n = static_cast<uint8_t>(found.id >> 24);
        header.sectorCount = found.sectorCount;
        header.density = marks.density;
        header.deleted = marks.deleted;
        header.status = marks.status;
        header.dataSize = found.dataSize;
        header.dataAvailable = 0;
        if (dataPositions != nullptr) dataPositions[k] = found.position + kSectorHeaderSize;
      });
  if (past != nullptr) *past = beyond;
  return stored;
}

}  // namespace d88
