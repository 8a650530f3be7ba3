#include "file_window.h"

#include <algorithm>
#include <cstring>

#include "open_file.h"
#include "stream_io.h"

namespace d88 {

FileWindow::~FileWindow() { unmapFile(mapped_, mappedSize_); }

void FileWindow::reset(std::FILE* stream, int64_t size) {
  unmapFile(mapped_, mappedSize_);
  mapped_ = nullptr;
  mappedSize_ = 0;
  if (stream != nullptr && size > 0 && size <= kMostMapped) {
    mapped_ = mapFile(stream, static_cast<size_t>(size));
    if (mapped_ != nullptr) mappedSize_ = static_cast<size_t>(size);
  }
  coveredAtReset_ = coveredPages();
  stream_ = stream;
  streamAt_ = -1;
  for (Piece& piece : pieces_) piece.number = -1;
  lastPiece_ = 0;
}

const FileWindow::Piece& FileWindow::piece(int64_t number) {
  ++clock_;
  if (lastPiece_ < pieces_.size() && pieces_[lastPiece_].number == number) {
    pieces_[lastPiece_].lastUse = clock_;
    return pieces_[lastPiece_];
  }
  size_t chosen = pieces_.size();
  for (size_t i = 0; i < pieces_.size(); ++i) {
    if (pieces_[i].number == number) {
      pieces_[i].lastUse = clock_;
      lastPiece_ = i;
      return pieces_[i];
    }
  }
  if (pieces_.size() < kPieces) {
    pieces_.emplace_back();
    // Not zeroed: only what a read has stored is ever copied out.
    pieces_.back().bytes.reset(new uint8_t[kPieceSize]);
  } else {
    chosen = 0;
    for (size_t i = 1; i < pieces_.size(); ++i) {
      if (pieces_[i].lastUse < pieces_[chosen].lastUse) chosen = i;
    }
  }
  Piece& fresh = pieces_[chosen];
  fresh.number = number;
  fresh.lastUse = clock_;
  fresh.size = 0;
  const int64_t start = number * static_cast<int64_t>(kPieceSize);
  if (streamAt_ == start || seekTo(stream_, start)) {
    fresh.size = std::fread(fresh.bytes.get(), 1, kPieceSize, stream_);
  }
  // A full read leaves the stream where the next piece starts, so reading
  // the file front to back costs no seek; after anything else the position
  // is not relied on.
  streamAt_ = fresh.size == kPieceSize ? start + static_cast<int64_t>(kPieceSize) : -1;
  std::clearerr(stream_);
  lastPiece_ = chosen;
  return fresh;
}

size_t FileWindow::heldInPlace() const {
  // Pages are covered only where the file was cut short: the count of them
  // tells, in one load, that nothing is lost.
  if (coveredPages() == coveredAtReset_) return mappedSize_;
  return std::min(mappedSize_, coveredFrom(mapped_));
}

const uint8_t* FileWindow::view(int64_t position, size_t size) const {
  if (mapped_ == nullptr || position < 0) return nullptr;
  const size_t held = heldInPlace();
  if (static_cast<uint64_t>(position) > held || size > held - static_cast<size_t>(position)) {
    return nullptr;
  }
  return mapped_ + position;
}

size_t FileWindow::read(int64_t position, uint8_t* destination, size_t size) {
  // Nothing to read: `destination` may be null then (the end of an empty
  // vector, where a record of no data is appended), which no copy may take.
  if (stream_ == nullptr || position < 0 || size == 0) return 0;
  if (mapped_ != nullptr) {
    if (static_cast<uint64_t>(position) >= mappedSize_) return 0;
    const size_t held = std::min(size, mappedSize_ - static_cast<size_t>(position));
    std::memcpy(destination, mapped_ + position, held);
    // Bytes the file had lost when they were copied are zeros, not its
    // bytes: the read ends where they begin, as it would on a stream.
    const size_t kept = heldInPlace();
    if (static_cast<uint64_t>(position) >= kept) return 0;
    return std::min(held, kept - static_cast<size_t>(position));
  }
  size_t done = 0;
  while (done < size) {
    const int64_t at = position + static_cast<int64_t>(done);
    const int64_t number = at / static_cast<int64_t>(kPieceSize);
    const size_t offset = static_cast<size_t>(at % static_cast<int64_t>(kPieceSize));
    const size_t left = size - done;
    if (offset == 0 && left >= kPieceSize) {
      // Whole pieces go straight to `destination` and are not kept: a
      // large read (a plain image copied front to back) is copied once.
      const size_t whole = left - left % kPieceSize;
      size_t got = 0;
      if (streamAt_ == at || seekTo(stream_, at)) {
        got = std::fread(destination + done, 1, whole, stream_);
      }
      streamAt_ = got == whole ? at + static_cast<int64_t>(whole) : -1;
      std::clearerr(stream_);
      done += got;
      if (got < whole) break;
      continue;
    }
    const Piece& held = piece(number);
    if (offset >= held.size) break;
    const size_t chunk = std::min(size - done, held.size - offset);
    std::memcpy(destination + done, held.bytes.get() + offset, chunk);
    done += chunk;
    // A piece shorter than its size is the end of what the file holds.
    if (held.size < kPieceSize) break;
  }
  return done;
}

}  // namespace d88
