// The members of an archive (zip, lha/lzh, 7z, rar, cab, tar, and any of
// these or a single file under gzip, bzip2, xz, lzma, zstd, lz4, lzip or
// compress), read once, front to back, through libarchive. Built only where
// libarchive is found.
//
// Each member's bytes are held in memory up to Limits::inMemory (in an
// anonymous file in memory, where the system has them: a stream of one is
// read by position as fast as any file, where one over a buffer is not),
// in a temporary file (removed as soon as it is made) up to
// Limits::largest, and handed over as a stream that a d88::D88Reader reads
// by position.
#ifndef TOOL_ARCHIVE_READER_H_
#define TOOL_ARCHIVE_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace d88unpack {

class ArchiveReader {
 public:
  struct Limits {
    // The largest member held in memory (0: every member in a temporary
    // file).
    size_t inMemory = size_t{32} << 20;
    // The largest member read at all: 2 GiB, the furthest image offset the
    // reader follows.
    int64_t largest = int64_t{1} << 31;
  };

  // One member's header, as the archive gives it.
  struct Member {
    // Its path in the archive, as stored (UTF-8 when utf8).
    std::string path;
    // Whether the archive gives the path in UTF-8 (a zip's UTF-8 flag, a
    // pax header, a converted lzh name); otherwise it is the bytes stored,
    // taken as Shift_JIS.
    bool utf8 = false;
    // Whether it is a regular file (not a directory, a link or a device),
    // and whether it is a directory.
    bool regular = false;
    bool directory = false;
    // Its size as the header declares it, or -1 when the header gives none.
    int64_t declaredSize = -1;
    // Whether its data (or the archive's headers) are encrypted.
    bool encrypted = false;
    // Whether the archive is a single compressed file (a disk.d88.gz), whose
    // only member has no name of its own.
    bool bare = false;
  };

  // What reading a member's data came to.
  enum class Data {
    kRead,         // the bytes are in the stream given
    kTooLarge,     // larger than Limits::largest (declared or found)
    kSizeDiffers,  // the bytes found are not as many as declared
    kDamaged,      // the archive cannot be read on (error())
    kNoTemporary,  // no temporary file could be made (error())
  };

  // What the next header came to.
  enum class Next { kMember, kEnd, kDamaged };

  explicit ArchiveReader(Limits limits);
  ArchiveReader() : ArchiveReader(Limits()) {}
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // Opens the file at `path` as an archive. False when libarchive takes it
  // for none of the formats above, or takes it for a bare file under no
  // compression (which every file is): such a file is no archive. A file
  // that is one but cannot be read on is found by next().
  bool open(const char* path);

  // The next member's header into *member. kEnd after the last one;
  // kDamaged when the archive cannot be read on (error()).
  Next next(Member* member);

  // The data of the member next() gave, all of it: a stream open for binary
  // reading of *size bytes, owned by the caller (to be closed before the
  // next call of next() or read()); null for an empty member. Anything but
  // kRead leaves *stream null;
  // the reader skips what is left of the member, so next() goes on (but
  // after kDamaged or kNoTemporary, where it should not be called).
  Data read(const Member& member, std::FILE** stream, int64_t* size);

  // libarchive's reason for the last failure, in English.
  std::string error() const;

 private:
  // The member's bytes after the first `held` of them, which are in
  // memory, moved to a temporary file: false when none can be made.
  bool spill(size_t held);

  struct State;
  std::unique_ptr<State> state_;
  Limits limits_;
};

}  // namespace d88unpack

#endif  // TOOL_ARCHIVE_READER_H_
