#include "tool/raw_image.h"

#include <algorithm>
#include <cstddef>

namespace d88unpack {

void RawSink::append(const uint8_t* bytes, size_t size) {
  const int64_t room = std::max<int64_t>(limit_ - kept_, 0);
  const size_t taken = static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(size)));
  leftOut_ += static_cast<int64_t>(size - taken);
  kept_ += static_cast<int64_t>(taken);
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

namespace {

// How many records of slot `slot`'s walk, from its start, lie within `span`
// bytes of it (each its header and its data), at most headers->size(); their
// headers are then the first of *headers. The walk is read a growing number
// of records at a time, so that what it costs stays in proportion to the
// bytes taken; *cut tells whether records past the span were left.
int32_t recordsWithin(d88::DiskSource& source, int32_t slot, int64_t span,
                      std::vector<d88::RecordHeader>* headers, bool* cut) {
  const int32_t most = static_cast<int32_t>(headers->size());
  *cut = false;
  for (int32_t asked = std::min<int32_t>(64, most);; asked = std::min(2 * asked, most)) {
    const int32_t got = source.recordHeaders(slot, headers->data(), asked);
    int64_t used = 0;
    for (int32_t k = 0; k < got; ++k) {
      used += d88::kSectorHeaderSize + (*headers)[static_cast<size_t>(k)].dataSize;
      if (used > span) {
        *cut = true;
        return k;
      }
    }
    if (got < asked || asked == most) return got;
  }
}

}  // namespace

void readRecordDump(d88::DiskSource& source, RawSink& sink,
                    std::vector<d88fs::SectorPlace>* missing) {
  std::vector<d88::RecordHeader> headers(65535);
  std::vector<uint8_t> data;
  // Every record takes its header and its data in the image: walks that
  // pass more bytes than the image holds pass records twice (tracks that
  // share them) or records outside the image, and stop there, so that the
  // cost of a dump stays in proportion to the image's size.
  int64_t span = sink.limit();
  for (int32_t slot = 0; slot < d88::kTrackSlots && !sink.full(); ++slot) {
    bool cut = false;
    const int32_t within = recordsWithin(source, slot, span, &headers, &cut);
    if (cut) sink.leaveOut(1);
    data.clear();
    // The headers are those of the walk already; only records that hold
    // data need it read.
    const bool anyData = std::any_of(headers.begin(), headers.begin() + within,
                                     [](const d88::RecordHeader& h) { return h.dataAvailable > 0; });
    const int32_t count =
        anyData ? source.recordHeaders(slot, headers.data(), within, &data) : within;
    std::vector<size_t> offsets;
    size_t offset = 0;
    std::vector<int32_t> order;
    for (int32_t k = 0; k < count; ++k) {
      const d88::RecordHeader& record = headers[static_cast<size_t>(k)];
      span -= d88::kSectorHeaderSize + record.dataSize;
      offsets.push_back(offset);
      offset += static_cast<size_t>(record.dataAvailable);
      order.push_back(k);
    }
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      return headers[static_cast<size_t>(a)].r < headers[static_cast<size_t>(b)].r;
    });
    for (const int32_t k : order) {
      const d88::RecordHeader& record = headers[static_cast<size_t>(k)];
      sink.append(data.data() + offsets[static_cast<size_t>(k)],
                  static_cast<size_t>(record.dataAvailable));
      if (record.dataAvailable < record.dataSize) missing->push_back({slot, record.r});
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
