#include "tool/raw_image.h"

#include <algorithm>
#include <cstddef>

namespace d88unpack {

void RawSink::append(const uint8_t* bytes, size_t size) {
  const int64_t room = std::max<int64_t>(limit_ - kept_, 0);
  const size_t taken = static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(size)));
  leftOut_ += static_cast<int64_t>(size - taken);
  kept_ += static_cast<int64_t>(taken);
  // The piece's room at once: it fills without being moved.
  if (taken > 0) held_.reserve(kPieceSize);
  size_t done = 0;
  while (done < taken) {
    const size_t chunk = std::min(taken - done, kPieceSize - held_.size());
    held_.insert(held_.end(), bytes + done, bytes + done + chunk);
    done += chunk;
    if (held_.size() == kPieceSize) flush();
  }
}

bool RawSink::flush() {
  if (!held_.empty() && !failed_) {
    const BytePiece piece = {held_.data(), held_.size()};
    failed_ = !out_.write(&piece, 1);
  }
  held_.clear();
  return !failed_;
}

void readRawImage(d88::DiskSource& source, const d88fs::Geometry& geometry, RawSink& sink,
                  std::vector<d88fs::SectorPlace>* missing) {
  const int32_t size = geometry.sectorSize;
  const int32_t sizeCode = geometry.sizeCode();
  std::vector<uint8_t> sector(static_cast<size_t>(size));
  for (int32_t s = 0; s < geometry.sectorCount; ++s) {
    if (sink.full()) {
      // The rest is left out unread: a crafted geometry costs no more than
      // the bytes a run may write.
      sink.leaveOut(int64_t{geometry.sectorCount - s} * size);
      return;
    }
    const d88fs::SectorPlace place = geometry.placeOf(s);
    std::fill(sector.begin(), sector.end(), 0);
    const int32_t got = source.readSector(place.track, place.record, sizeCode, sector.data(), size);
    if (got < size) missing->push_back(place);
    sink.append(sector.data(), sector.size());
  }
}

void readRecordDump(d88::D88Reader& reader, RawSink& sink,
                    std::vector<d88fs::SectorPlace>* missing) {
  std::vector<d88::RecordHeader> headers;
  std::vector<int64_t> positions;
  std::vector<int32_t> order;
  std::vector<uint8_t> data;
  // Every record takes its header and its data in the image: walks that
  // pass more bytes than the image holds pass records twice (tracks that
  // share them) or records outside the image, and stop there, so that the
  // cost of a dump stays in proportion to the image's size.
  int64_t span = sink.limit();
  // Walks track `slot` into the room for at most `most` records.
  const auto walk = [&](int32_t slot, int32_t most, bool* past) {
    if (headers.size() < static_cast<size_t>(most)) {
      headers.resize(static_cast<size_t>(most));
      positions.resize(static_cast<size_t>(most));
    }
    return reader.readRecordsWithin(slot, span, headers.data(), positions.data(), most, past);
  };
  for (int32_t slot = 0; slot < d88::kTrackSlots && !sink.full(); ++slot) {
    // Each record takes at least its header: no more lie within the span,
    // and one more shows whether the walk goes on past it.
    const int32_t most = static_cast<int32_t>(
        std::min<int64_t>(d88::kMostTrackRecords, span / d88::kSectorHeaderSize + 1));
    // Room for the records of a real track first; a walk that fills it is
    // made again with room for them all, over records the index now holds.
    // A crafted track pays for its room, a real disk never does.
    constexpr int32_t kFirstRoom = 256;
    bool past = false;
    int32_t count = walk(slot, std::min(most, kFirstRoom), &past);
    if (count == kFirstRoom && most > kFirstRoom) count = walk(slot, most, &past);
    if (past) sink.leaveOut(1);
    // The records in the order they are written, by R (records of equal R in
    // the order stored): counted by R, then placed, which keeps the order
    // stored and costs no more than the walk.
    size_t starts[257] = {};
    for (int32_t k = 0; k < count; ++k) {
      const d88::RecordHeader& record = headers[static_cast<size_t>(k)];
      span -= d88::kSectorHeaderSize + record.dataSize;
      ++starts[record.r + 1];
    }
    for (size_t r = 1; r < 257; ++r) starts[r] += starts[r - 1];
    order.resize(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
      order[starts[headers[static_cast<size_t>(k)].r]++] = k;
    }
    // Each record's data is read where it lies, so that a track of any size
    // passes through no more memory than one record's.
    for (const int32_t k : order) {
      const d88::RecordHeader& record = headers[static_cast<size_t>(k)];
      const int64_t position = positions[static_cast<size_t>(k)];
      int32_t got = 0;
      if (record.dataAvailable > 0) {
        const uint8_t* const inPlace = reader.fileInPlace(position, record.dataAvailable);
        if (inPlace != nullptr) {
          got = record.dataAvailable;
          sink.append(inPlace, static_cast<size_t>(got));
        } else {
          data.resize(static_cast<size_t>(record.dataAvailable));
          got = reader.readFile(position, data.data(), record.dataAvailable);
          sink.append(data.data(), static_cast<size_t>(got));
        }
      }
      if (got < record.dataSize) missing->push_back({slot, record.r});
    }
  }
}

int64_t rawImageLimit(const d88::DiskSource& source, int64_t budget) {
  int64_t own = std::max<int64_t>(source.imageSize(), 0);
  // A D88 image's bytes past the end of the file are not there to write.
  if (source.kind() == d88::SourceKind::kD88) own = std::max<int64_t>(own - source.bytesLacking(), 0);
  return std::min(own, std::max<int64_t>(budget, 0));
}

}  // namespace d88unpack
