// The container's bytes as the reader sees them: read from the file in large
// aligned pieces, of which the most recently used few are kept in memory, so
// that walking records and reading sectors cost no system call per record and
// a benign container is read about once, front to back. A container of at
// most kMostMapped bytes is seen where the system holds it instead (a
// mapping, where the system gives one): no copy of it is made, and sectors
// can be handed out in place (view()).
//
// What is held is what the file held when it was read: a file that changes
// while it is open may be seen partly as it was (or, mapped, as it is).
#ifndef D88_FILE_WINDOW_H_
#define D88_FILE_WINDOW_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace d88 {

class FileWindow {
 public:
  // Bytes of one piece, and how many pieces are kept (64 KiB in all): the
  // tool walks an image's tracks in order, so a benign image needs two at a
  // time, and records a walk has passed are kept by the record index.
  static constexpr size_t kPieceSize = size_t{1} << 14;
  static constexpr size_t kPieces = 4;
  // The largest container seen in place: one image of the largest disks
  // (a 2HD image is about 1.2 MB), so that a run's memory stays small.
  static constexpr int64_t kMostMapped = int64_t{1} << 21;

  FileWindow() = default;
  ~FileWindow();
  FileWindow(const FileWindow&) = delete;
  FileWindow& operator=(const FileWindow&) = delete;

  // Forgets every piece and reads from `stream` from now on (null for none),
  // a stream of `size` bytes (its size when known, else -1), seen in place
  // when it is small enough and the system allows. The stream stays owned by
  // the caller; its position is the window's to move.
  void reset(std::FILE* stream, int64_t size = -1);

  // Copies the bytes at file positions [position, position + size) into
  // `destination` and returns how many were copied: all of them, or fewer
  // where the file ends (or cannot be read) before. 0 for a negative
  // position or with no stream. The whole pieces a request covers are read
  // straight into `destination`, not kept.
  size_t read(int64_t position, uint8_t* destination, size_t size);

  // The bytes at [position, position + size) in place, while the window
  // reads from the same stream; null unless the container is seen in place
  // and holds all of them. Seen in place, bytes on or past a page the file
  // had lost (lostInPlace(), d88_reader.h) are not held: read() ends before
  // them and view() gives none of them.
  const uint8_t* view(int64_t position, size_t size) const;
  // Whether the container is seen in place.
  bool inPlace() const { return mapped_ != nullptr; }

 private:
  struct Piece {
    int64_t number = -1;  // position / kPieceSize; -1 while unused
    uint64_t lastUse = 0;
    size_t size = 0;  // bytes the file held there (a full piece but at the end)
    std::unique_ptr<uint8_t[]> bytes;
  };

  // The piece `number`, read from the file when it is not held.
  const Piece& piece(int64_t number);

  // How many of the mapping's first bytes are still the file's: all but
  // those from its lowest page covered with zeros on.
  size_t heldInPlace() const;

  std::FILE* stream_ = nullptr;
  const uint8_t* mapped_ = nullptr;  // the whole container in place, or null
  uint64_t coveredAtReset_ = 0;  // coveredPages() when the mapping was made
  size_t mappedSize_ = 0;
  int64_t streamAt_ = -1;  // the stream's position when known, else -1
  std::vector<Piece> pieces_;
  uint64_t clock_ = 0;
  size_t lastPiece_ = 0;  // index in pieces_ of the piece used last
};

}  // namespace d88

#endif  // D88_FILE_WINDOW_H_
