// What the reader learns from walking the sector records of a container, kept
// so that later walks over the same records cost little.
//
// A walk over a track starts at the track's first record and steps from each
// record to the one right after its data. Which record a walk reaches depends
// only on the container's bytes from its start on, so records are kept by
// file position for the whole time a container is open, whatever image they
// were first reached from. Records are grouped in blocks: runs of consecutive
// records of one chain, each with sorted indices that answer "the first
// record from here that has this ID / a sector count of 0 / is the stop
// record of a walk that has come this far" by binary search. A walk over
// 65,535 records thus costs a few searches per block, and a record is read
// from the container once however many walks pass it.
//
// Reading ahead into unknown records stops where the walk that asked for
// them stops (its stop record, a sector count of 0 for a walk that ends
// there, the records or bytes it may still look at) and at the end of the
// image it started in, so that a benign image's tracks are read once, each
// as a block of its own, and no walk reads more records than it looks at.
//
// The index only ever holds what the container says; the results of a walk
// through it are exactly those of a walk over the bytes, as long as the file
// does not change while it is open. Its memory is bounded: past
// kMaxIndexedRecords it is dropped and begun anew, which changes no result,
// only what is read again.
#ifndef D88_RECORD_INDEX_H_
#define D88_RECORD_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "d88/disk_source.h"
#include "file_window.h"

namespace d88 {

// The most records one walk over a track looks at: the most a track's 16-bit
// sector count can describe. Counts that never fire the stop rule would
// otherwise send a walk through the rest of the file.
constexpr int32_t kMaxRecordsPerWalk = 65535;

class RecordIndex {
 public:
  // Where a walk found the record it looked for.
  struct Sector {
    int64_t dataPosition;  // file position of the record's data
    uint16_t dataSize;     // the record's data size field
  };

  // The most records held before the index is begun anew (about 20 MB).
  static constexpr size_t kMaxIndexedRecords = size_t{1} << 19;

  // An empty index over no bytes.
  RecordIndex();

  RecordIndex(const RecordIndex&) = delete;
  RecordIndex& operator=(const RecordIndex&) = delete;

  // Forgets everything and reads records through `window` from now on (null
  // for none). The window stays owned by the caller.
  void reset(FileWindow* window);

  // Walks the records from `trackStart` and stores in *sector the first one
  // whose C, H, R, N bytes equal `id` (C in the lowest byte). The walk ends
  // without a match at a record whose sector count is 0, after the record
  // whose index in the walk equals its own sector count - 1, at a record
  // header that cannot be read whole, or after kMaxRecordsPerWalk records.
  // Returns false when it ends without a match; *sector is then untouched.
  // `readAheadEnd` is where reading unknown records ahead stops (the end of
  // the image the walk starts in); it changes what is read, never a result.
  bool findSector(int64_t trackStart, uint32_t id, int64_t readAheadEnd,
                  Sector* sector);

  // Walks the records from `trackStart` and stores the IDs (C, H, R, N) of
  // at most `maxIds` of them at `destination`. The walk ends after the record
  // whose index equals its own sector count - 1, at a header that cannot be
  // read whole, or after kMaxRecordsPerWalk records; a sector count of 0 does
  // not end it. Returns the number of IDs stored.
  int32_t listIds(int64_t trackStart, uint8_t* destination, int32_t maxIds,
                  int64_t readAheadEnd);

  // The same walk as listIds(), storing the headers of at most `maxRecords`
  // records at `destination`, each as stored (dataAvailable 0), and at
  // `dataPositions`, unless null, the file position of each one's data. The
  // walk also ends before the first record that would take it past `span`
  // bytes from `trackStart` (each record its header and the data its size
  // field gives), without looking further; *past (unless null) tells whether
  // it ended so. Returns the number of headers stored.
  int32_t listRecords(int64_t trackStart, int64_t span, RecordHeader* destination,
                      int64_t* dataPositions, int32_t maxRecords, int64_t readAheadEnd,
                      bool* past);

  // How many times the index has been dropped for its memory budget since
  // the last reset().
  uint32_t drops() const { return drops_; }

 private:
  struct Record {
    int64_t position;
    uint32_t id;  // C | H << 8 | R << 16 | N << 24
    uint16_t sectorCount;
    uint16_t dataSize;
  };
  // The header bytes of a record that no walk's course depends on, kept
  // beside records_ at the same indices, so that the records a search looks
  // at stay small.
  struct Marks {
    uint8_t density;
    uint8_t deleted;
    uint8_t status;
  };
  // Records first to first + size - 1 of records_, consecutive in a chain.
  // byId_ and byStop_ hold the block's sorted entries at the same indices.
  struct Block {
    uint32_t first;
    uint32_t size;
    // Index in records_ where the chain goes on after the last record:
    // kUnreadable when the header there cannot be read, kNotRead while it has
    // not been looked at.
    uint32_t next;
    // The block holding record `next`, once a walk has gone on there
    // (kNotRead before): walks cross the same block ends again and again.
    uint32_t nextBlock;
    // Local indices of its records whose sector count is 0, ascending:
    // zeroCounts_[zeroBegin] to zeroCounts_[zeroEnd - 1].
    uint32_t zeroBegin;
    uint32_t zeroEnd;
    // The last stop found for a walk entering at local index 0 with
    // `cachedWalked` records behind it (-1: none yet): the walks that share
    // a start enter every later block alike.
    int64_t cachedWalked;
    uint32_t cachedStop;
  };

  static constexpr uint32_t kUnreadable = 0xFFFFFFFF;
  static constexpr uint32_t kNotRead = 0xFFFFFFFE;

  // How far the walk that asks for a record may still go from it: where
  // reading ahead stops (it changes what is read, never a result).
  struct Reach {
    int64_t walked;    // records the walk has looked at before this one
    int64_t records;   // the most records it may still look at, this one too
    int64_t bytes;     // the most bytes (headers and data) it may still pass
    bool endsAtZero;   // whether a record of sector count 0 ends it
  };

  // Index in records_ of the record at `position`, reading a new block from
  // the file when it is not known yet, for a walk of reach `reach`;
  // kUnreadable when no whole header can be read there.
  uint32_t recordAt(int64_t position, const Reach& reach, int64_t readAheadEnd);
  // Walks the records from `trackStart` as listRecords() does, within
  // `span` bytes, calling visit(index in records_, index in the walk) for
  // each, at most `maxRecords` of them; returns how many were visited, and
  // in *past whether the walk ended at the span.
  template <typename Visit>
  int32_t walk(int64_t trackStart, int64_t span, int32_t maxRecords, int64_t readAheadEnd,
               bool* past, Visit visit);
  // Reads a block of records starting at `position`, which holds no known
  // record, no further than `reach` goes. Returns the index of its first
  // record, or kUnreadable.
  uint32_t readBlock(int64_t position, const Reach& reach, int64_t readAheadEnd);
  // Index of the record where the chain goes on after block `block`, or
  // kUnreadable; when it is a record, *nextBlock is the block holding it.
  // `reach` is that of the walk at the record it asks for.
  uint32_t continuation(uint32_t block, const Reach& reach, int64_t readAheadEnd,
                        uint32_t* nextBlock);
  // The block holding record `record`.
  uint32_t blockOf(uint32_t record) const;
  // The slot of slots_ that holds the record at `position`, or the empty
  // slot where it would go.
  size_t probe(int64_t position) const;
  // Index in records_ of the record at `position`, or kUnreadable.
  uint32_t lookUp(int64_t position) const;
  // Grows slots_ so that it stays at most half full with one more record.
  void makeRoomForRecord();
  // The first local index from `from` at which a walk with `walked` records
  // behind local index `from` stops in block `block`, or kNone.
  uint32_t stopIn(Block& block, uint32_t from, int64_t walked) const;
  // Makes each array's capacity enough for one more block.
  void makeRoomForBlock();
  // Drops everything when the index has grown past its memory budget.
  void keepWithinBudget();
  // Forgets every record and block, leaving the table of positions as it is.
  void forget();

  FileWindow* window_;
  std::vector<Record> records_;
  std::vector<Marks> marks_;
  std::vector<uint64_t> byId_;    // (id << 32 | local index), sorted per block
  std::vector<uint64_t> byStop_;  // (stop key << 32 | local index), likewise
  std::vector<uint32_t> zeroCounts_;
  std::vector<Block> blocks_;
  // Open-addressing table of record index + 1 (0 = empty), hashed by
  // position; at most half full.
  std::vector<uint32_t> slots_;
  uint32_t drops_ = 0;
};

}  // namespace d88

#endif  // D88_RECORD_INDEX_H_
