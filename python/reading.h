// What the Python module reads, without Python: a container opened from a
// path or from bytes, its images and their entries, a file's bytes, text and
// damage, and the catalogue that -l -j -v prints. It prints nothing; every
// failure is a result. Texts are UTF-8, as -u shows them.
#ifndef PYTHON_READING_H_
#define PYTHON_READING_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "d88/d88_reader.h"
#include "d88/d88_source.h"
#include "d88/plain_image.h"
#include "d88fs/file_system.h"
#include "tool/directory_entry.h"
#include "tool/encoding.h"
#include "tool/image_reading.h"
#include "tool/options.h"
#include "tool/platform.h"

namespace d88py {

// How opening a container ended.
enum class Opened {
  kOpen,
  kCannotOpen,      // the file cannot be opened or read by position (reason: the system's)
  kNotAContainer,   // neither a D88 container nor a plain image of a known size
  kCutShort,        // strict, and an image reaches past the file's end
  kUnknownFileSystem,  // the file system asked for has no such name
};

// The outcome of an open, with the program's reason in UTF-8 (no line end).
struct OpenResult {
  Opened opened = Opened::kOpen;
  std::string reason;
  // kCannotOpen: the system's error number (errno), 0 where none is known.
  int error = 0;
  // kCutShort: the image (from 1) and the bytes it lacks.
  int32_t image = 0;
  int64_t bytesLacking = 0;
};

// -l -j -v over the container at `path`: the JSON lines the program prints
// on standard output, in `lines`, each ended by "\n", and the outcome of the
// open (kCutShort only when `strict`, and then no lines). The container
// member of each object is `container` (the path as given, where the caller
// names it so). Throws std::bad_alloc when the file systems' memory cannot be
// had.
OpenResult catalogueLines(const std::string& path, const std::string& container, bool strict,
                          std::string* lines);

// An entry as a directory gives it, with the image it belongs to.
struct ImageEntry {
  int32_t image = 0;
  d88unpack::DirectoryEntry entry;
  // As -j shows them (UTF-8): the name alone, and the path from the root.
  std::string nameText;
  std::string path;
};

// One image of an open container, as the run reads it.
struct ImageSummary {
  int32_t number = 0;
  std::string storedName;       // the header's name bytes; empty for a plain image
  std::optional<std::string> media;  // "2D", ...; none for a plain image
  bool writeProtected = false;
  std::optional<std::string> fileSystem;  // its -f name; none where no file system reads it
  std::vector<std::pair<std::string, d88fs::Bid>> bids;
  int64_t bytesLacking = 0;
};

// A container open for reading, from a path or from bytes it keeps. Every
// call locks the container: threads may share it, one call at a time.
class Container {
 public:
  Container() = default;
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  // Opens the file at `path`, or the bytes `bytes` (copied), and reads every
  // image once for its summary. With `strict`, an image that reaches past
  // the end of the file fails the open (kCutShort); otherwise what is there
  // is read. `fileSystem` is -f's name, empty for the bids' winner. Throws
  // std::bad_alloc when memory cannot be had.
  OpenResult openPath(const std::string& path, bool strict, const std::string& fileSystem);
  OpenResult openBytes(std::string bytes, bool strict, const std::string& fileSystem);

  // "d88" or "plain".
  std::string sourceName() const;
  const std::vector<ImageSummary>& images() const { return images_; }

  // What --info -j prints for the container: one JSON object per image,
  // each line ended by "\n" (their "irregularities" are what the image
  // shows), made at the first call. Throws std::bad_alloc when memory cannot be had.
  std::string infoLines();

  // The entries of image `number` (one of images()) in use in the directory
  // `directory` (its path as .path gives it, empty for the root), in
  // directory order, and with `recursive` those below it, depth first.
  // False when the image is read by no file system or no such directory
  // exists.
  bool entries(int32_t number, const std::string& directory, bool recursive,
               std::vector<ImageEntry>* entries);

  // The bytes a run writes for `entry` (with `asText`, the -a text of a
  // file its file system marks as text, else its bytes in its character
  // set converted to UTF-8), and the damage -t reports for it, each the
  // message in UTF-8 without its line end.
  void content(const ImageEntry& entry, bool asText, std::string* bytes,
               std::vector<std::string>* damage);

  // Stored bytes (an image's name) in UTF-8, as -u shows them.
  std::string show(const std::string& stored);

 private:
  // Reads the container open in the reader: its source and every image.
  OpenResult start(bool strict, const std::string& fileSystem);
  // Opens a second reader on the same file or bytes, for a run of the tool.
  bool reopen(d88::D88Reader* reader, d88unpack::FileIdentity* identity) const;
  // Loads image `number` unless it is loaded; the volume, or null.
  const d88fs::Volume* load(int32_t number);

  std::mutex mutex_;
  std::string bytes_;  // what a container opened from bytes reads
  std::string path_;   // as given; "<bytes>" for bytes
  d88unpack::Options options_;
  d88unpack::Cp932Converter converter_;
  std::unique_ptr<d88unpack::Encoding> utf8_;
  d88::D88Reader reader_;
  std::unique_ptr<d88::D88Source> d88Source_;
  std::unique_ptr<d88::PlainImage> plainSource_;
  d88::DiskSource* source_ = nullptr;
  std::unique_ptr<d88unpack::ImageReading> reading_;
  int32_t loaded_ = 0;
  const d88fs::Volume* volume_ = nullptr;
  std::vector<ImageSummary> images_;
  std::optional<std::string> info_;  // infoLines(), once made
};

}  // namespace d88py

#endif  // PYTHON_READING_H_
