#include "tool/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace d88unpack {

namespace {

// libarchive converts names from the archive's character set to the
// locale's. The program runs in the C locale, where a name given in UTF-8
// converts to nothing; while libarchive works the thread's locale is UTF-8,
// so that such a name comes through, and a name in no declared set (the
// Shift_JIS of most zip and lzh archives) comes as its bytes.
class InUtf8Locale {
 public:
  explicit InUtf8Locale(locale_t utf8)
      : previous_(utf8 != static_cast<locale_t>(0) ? uselocale(utf8) : static_cast<locale_t>(0)) {}
  ~InUtf8Locale() {
    if (previous_ != static_cast<locale_t>(0)) uselocale(previous_);
  }
  InUtf8Locale(const InUtf8Locale&) = delete;
  InUtf8Locale& operator=(const InUtf8Locale&) = delete;

 private:
  const locale_t previous_;
};

bool isAscii(const char* text) {
  for (; *text != '\0'; ++text) {
    if (static_cast<unsigned char>(*text) >= 0x80) return false;
  }
  return true;
}

// libarchive's reason for its last failure.
std::string reasonOf(struct archive* archive) {
  const char* const text = archive_error_string(archive);
  return text != nullptr ? text : "unknown failure";
}

// Bytes read from libarchive at a time.
constexpr size_t kBlockSize = size_t{1} << 16;

}  // namespace

struct ArchiveReader::State {
  struct archive* archive = nullptr;
  locale_t utf8 = static_cast<locale_t>(0);
  // The first header, read by open() to learn the format.
  bool pending = false;
  // Whether no further member is read (after a compressed file too large).
  bool finished = false;
  Next pendingResult = Next::kEnd;
  struct archive_entry* entry = nullptr;
  // The member's bytes: in a file in memory (an anonymous one, where the
  // system has them), or in a temporary file once there are more than fit.
  std::FILE* file = nullptr;
  bool inMemory = false;
  std::string failure;

  ~State() {
    if (file != nullptr) std::fclose(file);
    if (archive != nullptr) {
      InUtf8Locale inUtf8(utf8);
      archive_read_free(archive);
    }
    if (utf8 != static_cast<locale_t>(0)) freelocale(utf8);
  }
};

ArchiveReader::ArchiveReader(Limits limits) : state_(std::make_unique<State>()), limits_(limits) {
  state_->utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
}

ArchiveReader::~ArchiveReader() = default;

bool ArchiveReader::open(const char* path) {
  State& state = *state_;
  InUtf8Locale inUtf8(state.utf8);
  state.archive = archive_read_new();
  if (state.archive == nullptr) return false;
  struct archive* const a = state.archive;
  // The formats disks travel in, each read by libarchive itself: no format
  // that names files outside the archive (mtree) and no filter that runs a
  // program.
  archive_read_support_format_zip(a);
  archive_read_support_format_lha(a);
  archive_read_support_format_7zip(a);
  archive_read_support_format_rar(a);
  archive_read_support_format_rar5(a);
  archive_read_support_format_cab(a);
  archive_read_support_format_tar(a);
  archive_read_support_format_raw(a);
  archive_read_support_filter_gzip(a);
  archive_read_support_filter_bzip2(a);
  archive_read_support_filter_xz(a);
  archive_read_support_filter_lzma(a);
  archive_read_support_filter_lzip(a);
  archive_read_support_filter_zstd(a);
  archive_read_support_filter_lz4(a);
  archive_read_support_filter_compress(a);
  if (archive_read_open_filename(a, path, kBlockSize) != ARCHIVE_OK) return false;
  // The format is known once the first header is read.
  const int result = archive_read_next_header(a, &state.entry);
  state.pending = true;
  if (result == ARCHIVE_EOF) {
    state.pendingResult = Next::kEnd;
  } else if (result < ARCHIVE_WARN) {
    state.pendingResult = Next::kDamaged;
    state.failure = reasonOf(a);
  } else {
    state.pendingResult = Next::kMember;
  }
  const int format = archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
  // Every file is a bare file; one counts as an archive only compressed.
  if (format == ARCHIVE_FORMAT_RAW && archive_filter_code(a, 0) == ARCHIVE_FILTER_NONE) {
    return false;
  }
  // A file that begins with a block of zeros is an empty tar archive to
  // libarchive, and so is no archive here.
  if (format == ARCHIVE_FORMAT_TAR && state.pendingResult == Next::kEnd) return false;
  return true;
}

ArchiveReader::Next ArchiveReader::next(Member* member) {
  State& state = *state_;
  InUtf8Locale inUtf8(state.utf8);
  if (state.finished) return Next::kEnd;
  Next result = state.pendingResult;
  if (state.pending) {
    state.pending = false;
  } else {
    const int read = archive_read_next_header(state.archive, &state.entry);
    result = read == ARCHIVE_EOF ? Next::kEnd : read < ARCHIVE_WARN ? Next::kDamaged : Next::kMember;
    if (result == Next::kDamaged) state.failure = reasonOf(state.archive);
  }
  if (result != Next::kMember) return result;
  struct archive_entry* const entry = state.entry;
  *member = Member();
  const char* const utf8 = archive_entry_pathname_utf8(entry);
  const char* const stored = archive_entry_pathname(entry);
  if (utf8 != nullptr && !isAscii(utf8)) {
    member->path = utf8;
    member->utf8 = true;
  } else if (stored != nullptr) {
    member->path = stored;
  }
  member->regular = archive_entry_filetype(entry) == AE_IFREG;
  member->directory = archive_entry_filetype(entry) == AE_IFDIR;
  member->declaredSize = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
  member->encrypted = archive_entry_is_encrypted(entry) != 0;
  member->bare = (archive_format(state.archive) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAW;
  return Next::kMember;
}

bool ArchiveReader::spill(size_t held) {
  State& state = *state_;
  std::FILE* const file = std::tmpfile();
  bool copied = file != nullptr && std::fflush(state.file) == 0 &&
                std::fseek(state.file, 0, SEEK_SET) == 0;
  uint8_t piece[kBlockSize];
  for (size_t left = held; copied && left > 0;) {
    const size_t size = std::min(left, sizeof piece);
    copied = std::fread(piece, 1, size, state.file) == size &&
             std::fwrite(piece, 1, size, file) == size;
    left -= size;
  }
  std::fclose(state.file);
  state.file = file;
  state.inMemory = false;
  if (!copied) state.failure = "no temporary file";
  return copied;
}

namespace {

// A file in memory, open for writing and reading: an anonymous file where
// the system has them (Linux), else a temporary file.
std::FILE* memoryFile(bool* inMemory) {
#ifdef MFD_CLOEXEC
  const int descriptor = memfd_create("d88unpack-member", MFD_CLOEXEC);
  if (descriptor >= 0) {
    if (std::FILE* const file = fdopen(descriptor, "w+b")) {
      *inMemory = true;
      return file;
    }
    close(descriptor);
  }
#endif
  *inMemory = false;
  return std::tmpfile();
}

}  // namespace

ArchiveReader::Data ArchiveReader::read(const Member& member, std::FILE** stream,
                                        int64_t* size) {
  State& state = *state_;
  InUtf8Locale inUtf8(state.utf8);
  *stream = nullptr;
  *size = 0;
  if (state.file != nullptr) {
    std::fclose(state.file);
    state.file = nullptr;
  }
  struct archive* const a = state.archive;
  if (member.declaredSize > limits_.largest) {
    archive_read_data_skip(a);
    return Data::kTooLarge;
  }
  state.inMemory = false;
  state.file = limits_.inMemory > 0 ? memoryFile(&state.inMemory) : std::tmpfile();
  if (state.file == nullptr) {
    state.failure = "no temporary file";
    return Data::kNoTemporary;
  }
  // Bytes of the member so far, with the holes of a sparse one as zeros.
  int64_t total = 0;
  const uint8_t zeros[4096] = {};
  for (;;) {
    const void* block = nullptr;
    size_t length = 0;
    la_int64_t offset = 0;
    const int result = archive_read_data_block(a, &block, &length, &offset);
    if (result == ARCHIVE_EOF) break;
    if (result < ARCHIVE_OK) {
      state.failure = reasonOf(a);
      return Data::kDamaged;
    }
    if (offset < total) {
      state.failure = "data out of order";
      return Data::kDamaged;
    }
    if (offset > limits_.largest || static_cast<int64_t>(length) > limits_.largest - offset) {
      // The rest of a compressed file is all there is: it is not read, so
      // that no member costs more than the largest size. Another format's
      // member is skipped as its format skips it.
      if (member.bare) {
        state.finished = true;
      } else {
        archive_read_data_skip(a);
      }
      return Data::kTooLarge;
    }
    const int64_t end = offset + static_cast<int64_t>(length);
    if (state.inMemory && end > static_cast<int64_t>(limits_.inMemory) &&
        !spill(static_cast<size_t>(total))) {
      return Data::kNoTemporary;
    }
    for (int64_t gap = offset - total; gap > 0;) {
      const size_t piece = static_cast<size_t>(std::min<int64_t>(gap, sizeof zeros));
      if (std::fwrite(zeros, 1, piece, state.file) != piece) {
        state.failure = "temporary file not written";
        return Data::kNoTemporary;
      }
      gap -= static_cast<int64_t>(piece);
    }
    if (std::fwrite(block, 1, length, state.file) != length) {
      state.failure = "temporary file not written";
      return Data::kNoTemporary;
    }
    total = end;
  }
  if (member.declaredSize >= 0 && member.declaredSize != total) return Data::kSizeDiffers;
  *size = total;
  if (total == 0) return Data::kRead;
  // A stream of its own, not yet read from, for the reader to set up.
  const int descriptor = std::fflush(state.file) == 0 ? dup(fileno(state.file)) : -1;
  std::fclose(state.file);
  state.file = nullptr;
  if (descriptor >= 0 && lseek(descriptor, 0, SEEK_SET) == 0) *stream = fdopen(descriptor, "rb");
  if (*stream == nullptr && descriptor >= 0) close(descriptor);
  if (*stream == nullptr) {
    state.failure = "no temporary file";
    return Data::kNoTemporary;
  }
  return Data::kRead;
}

std::string ArchiveReader::error() const {
  return state_->failure.empty() ? "unknown failure" : state_->failure;
}

}  // namespace d88unpack
