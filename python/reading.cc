/*
 * Opens disk containers from a path or from memory, and collects what the command-line tool's
 * walks and listings yield into strings and vectors. openPath() and openBytes() fill the
 * container's reader and hand over to start(), which picks the source and reads every image once.
 * Later calls to entries() and content() go through load(), which holds the volume of one image at
 * a time, under the container's mutex. catalogueLines() and infoLines() instead run the tool over
 * a separate reader and keep its printed lines. Failures to open come back as an OpenResult.
 */
#include "python/reading.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "d88fs/file_systems.h"
#include "tool/archive_run.h"
#include "tool/container_run.h"
#include "tool/directory_walk.h"
#include "tool/file_content.h"
#include "tool/listing.h"
#include "tool/messages.h"
#include "tool/output_tree.h"

namespace d88py {

using d88unpack::DirectoryEntry;
using d88unpack::Encoding;

namespace {

// A stream that collects what is written to it, in memory.
class MemoryStream {
 public:
  MemoryStream() : stream_(open_memstream(&bytes_, &size_)) {
    if (stream_ == nullptr) throw std::bad_alloc();
  }
  // stream_ is null once take() has run, so the stream is not closed twice. The buffer comes from
  // open_memstream and is the caller's to free, after the stream is closed.
  ~MemoryStream() {
    if (stream_ != nullptr) std::fclose(stream_);
    std::free(bytes_);
  }
  // A copy would close the same stream and free the same buffer a second time.
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  std::FILE* stream() const { return stream_; }
  // What was written; the stream is closed.
  std::string take() {
    // Closing flushes the stream and brings bytes_ and size_ up to date, so it must come before
    // they are read. stream() returns null from here on.
    std::fclose(stream_);
    stream_ = nullptr;
    // Built from the size, so zero bytes in the output are kept.
    return std::string(bytes_ == nullptr ? "" : bytes_, size_);
  }

 private:
  // bytes_ and size_ must stand before stream_: members are initialised in this order, and
  // open_memstream stores through their addresses, so later initialisers would wipe what it set.
  char* bytes_ = nullptr;
  size_t size_ = 0;
  std::FILE* stream_;
};

// A message of messages.h with its arguments, in UTF-8, without its line
// end.
template <typename... Arguments>
std::string formatted(const Encoding& utf8, const char* format, Arguments... arguments) {
  // Just the format is converted; the arguments go in as they are and must match its conversions,
  // text as char pointers.
  const std::string text = utf8.text(format);
  // The first call measures and the second writes. A result of "abc\n" measures 4, gets 5 bytes
  // for the closing zero, is cut back to 4 and loses its line end to become "abc". A negative
  // size, meaning failure, gives an empty string.
  const int size = std::snprintf(nullptr, 0, text.c_str(), arguments...);
  std::string result(size > 0 ? static_cast<size_t>(size) + 1 : 1, '\0');
  std::snprintf(&result[0], result.size(), text.c_str(), arguments...);
  result.resize(size > 0 ? static_cast<size_t>(size) : 0);
  while (!result.empty() && result.back() == '\n') result.pop_back();
  return result;
}

// A message of messages.h that takes no arguments, the same way.
std::string message(const Encoding& utf8, const char* text) {
  // Not passed through snprintf, so a percent sign in the text stands for itself.
  std::string converted = utf8.text(text);
  while (!converted.empty() && converted.back() == '\n') converted.pop_back();
  return converted;
}

// error is an errno value, or 0 where the system gave none; the Python module turns 0 into EIO.
OpenResult cannotOpen(int error, std::string reason) {
  OpenResult result;
  result.opened = Opened::kCannotOpen;
  result.error = error;
  result.reason = std::move(reason);
  return result;
}

// Opens `path` into `reader` as the program does (never blocking); the
// outcome.
OpenResult openInto(const std::string& path, d88::D88Reader* reader,
                    d88unpack::FileIdentity* identity) {
  // Cleared so that a failure that sets no errno is reported as 0 and not as some earlier error.
  errno = 0;
  std::FILE* const stream = d88unpack::openContainer(path.c_str(), identity);
  if (stream == nullptr) return cannotOpen(errno, d88unpack::failureReason());
  // Asked before the reader is given the stream, and used if it refuses: a pipe is then reported
  // as ESPIPE and not with whatever errno was left.
  const bool seekable = d88unpack::isSeekable(stream);
  errno = 0;
  if (!reader->openStream(stream)) {
    return seekable ? cannotOpen(errno, d88unpack::failureReason())
                    : cannotOpen(ESPIPE, "not seekable");
  }
  return {};
}

// A plain image has no header to go by, so it is recognised by its size alone: some known geometry
// must have that file size.
bool isContainerOrImage(d88::D88Reader& reader) {
  return d88::isD88Container(reader) || !d88::plainGeometriesOfSize(reader.fileSize()).empty();
}

OpenResult notAContainer(const Encoding& utf8, const std::string& path) {
  OpenResult result;
  result.opened = Opened::kNotAContainer;
  result.reason = formatted(utf8, d88unpack::kNotDiskImage, path.c_str());
  return result;
}

OpenResult cutShort(const Encoding& utf8, int32_t image, int64_t lacking) {
  OpenResult result;
  result.opened = Opened::kCutShort;
  result.image = image;
  result.bytesLacking = lacking;
  // The count of bytes is passed as text, so the message needs a string conversion for it, and an
  // integer one for the image.
  result.reason = formatted(utf8, d88unpack::kCutShortImage, static_cast<int>(image),
                          std::to_string(lacking).c_str());
  return result;
}

// The first image of a D88 container that reaches past the file's end, as
// kCutShort; kOpen where none does.
OpenResult firstCutShort(d88::D88Reader& reader, const Encoding& utf8) {
  // A source of its own, gone on return, so the caller's choice of image is not disturbed.
  d88::D88Source source(reader);
  for (int32_t index = 0; index < source.imageCount(); ++index) {
    source.selectImage(index);
    // bytesLacking() speaks of the selected image. Indexes count from 0 and reported numbers from
    // 1, so a cut at index 0 is image 1.
    if (source.bytesLacking() > 0) return cutShort(utf8, index + 1, source.bytesLacking());
  }
  return {};
}

// Runs the tool with `options` over the container open in `reader`; what it
// prints on standard output.
std::string runTool(d88::D88Reader& reader, const d88unpack::Options& options,
                    const d88unpack::FileIdentity& identity) {
  MemoryStream listing;
  // Takes the tool's diagnostics so that they do not reach the process's own streams; the text is
  // dropped.
  MemoryStream messages;
  d88unpack::SystemOutputTree outputs;  // the modes that list make nothing
  d88unpack::runContainer(reader, options, identity, outputs, listing.stream(),
                          messages.stream());
  return listing.take();
}

// The JSON lines `lines`, whose containers are named from `path`
// ("PATH/MEMBER"), named from `name` instead.
std::string renamed(const std::string& lines, const std::string& path, const std::string& name) {
  // Every object begins with its container, a JSON string.
  std::string from = "{\"container\":" + d88unpack::jsonString(path);
  // Without the closing quote the prefix fits both the path itself and the path with a member.
  // Renaming a.zip to b turns {"container":"a.zip/x.d88" into {"container":"b/x.d88".
  from.pop_back();
  std::string to = "{\"container\":" + d88unpack::jsonString(name);
  to.pop_back();
  std::string result;
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    // Here end lies past the line end, so each line is copied with its own.
    end = end == std::string::npos ? lines.size() : end + 1;
    if (lines.compare(start, from.size(), from) == 0) {
      result += to;
      result.append(lines, start + from.size(), end - start - from.size());
    } else {
      // A line that does not begin with the prefix is kept as it is.
      result.append(lines, start, end - start);
    }
    start = end;
  }
  return result;
}

// Hands on every entry the walk finds, with its names as -j shows them.
class Collecting : public d88unpack::EntryOutput {
 public:
  // Keeps a reference and a pointer, so the encoding and the vector must outlive the walk.
  Collecting(const Encoding& utf8, std::vector<ImageEntry>* entries)
      : utf8_(utf8), entries_(entries) {}

  // The number is stamped on every entry that follows, so this must be called before the walk.
  bool beginImage(int32_t number, const d88fs::Volume&) override {
    image_ = number;
    return true;
  }
  bool entry(const d88fs::Volume&, const DirectoryEntry& entry) override {
    entries_->push_back({image_, entry, utf8_.nameOf(entry).text, utf8_.pathOf(entry).text});
    return true;
  }
  void brokenDirectory(const DirectoryEntry&) override {}

 private:
  const Encoding& utf8_;
  std::vector<ImageEntry>* entries_;
  int32_t image_ = 0;
};

}  // namespace

OpenResult catalogueLines(const std::string& path, const std::string& container, bool strict,
                          std::string* lines) {
  // Emptied first, so a failure leaves no lines from an earlier call.
  lines->clear();
  // Encoding holds a pointer to the converter, which is therefore declared first and destroyed
  // last.
  d88unpack::Cp932Converter converter;
  if (!converter.open()) return cannotOpen(0, "no converter from code page 932");
  const Encoding utf8(&converter);
  d88unpack::FileIdentity identity;
  d88::D88Reader reader;
  const OpenResult opened = openInto(path, &reader, &identity);
  if (opened.opened != Opened::kOpen) return opened;
  d88unpack::Options options;
  options.mode = d88unpack::Mode::kList;
  options.json = true;
  options.verbose = true;
  options.anyOption = true;
  if (!isContainerOrImage(reader)) {
    // Perhaps an archive, whose disks the program lists as ARCHIVE/MEMBER;
    // the archive is read from options.container, and the objects then
    // renamed where the caller names it otherwise.
    options.container = path;
    MemoryStream listing;
    MemoryStream messages;
    std::set<std::string> taken;
    int status = 0;
    d88unpack::SystemOutputTree outputs;  // listing only: nothing is made
    // False means that the file is no archive either, and only then is it reported as not a
    // container.
    if (!d88unpack::runArchive(options, identity, outputs, &taken, listing.stream(),
                               messages.stream(), &status)) {
      return notAContainer(utf8, path);
    }
    *lines = listing.take();
    if (container != path) *lines = renamed(*lines, path, container);
    return {};
  }
  // Archives have already returned above, and a plain image got this far by matching a geometry's
  // size, so the check concerns D88 containers.
  if (strict && d88::isD88Container(reader)) {
    const OpenResult whole = firstCutShort(reader, utf8);
    if (whole.opened != Opened::kOpen) return whole;
  }
  // The wanted name goes straight into the listing, as the data comes from the open reader; no
  // renaming is needed.
  options.container = container;
  *lines = runTool(reader, options, identity);
  return {};
}

OpenResult Container::openPath(const std::string& path, bool strict,
                               const std::string& fileSystem) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Kept for messages and for reopen(), which opens the file a second time.
  path_ = path;
  d88unpack::FileIdentity identity;
  const OpenResult opened = openInto(path, &reader_, &identity);
  if (opened.opened != Opened::kOpen) return opened;
  return start(strict, fileSystem);
}

OpenResult Container::openBytes(std::string bytes, bool strict, const std::string& fileSystem) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Moved into the member before the stream is made: fmemopen reads from this very buffer, which
  // must stay unchanged as long as the reader uses it.
  bytes_ = std::move(bytes);
  path_ = "<bytes>";
  // Empty content is refused here because fmemopen may reject a size of 0, and because reopen()
  // takes an empty bytes_ to mean that the container came from a path.
  if (bytes_.empty()) {
    d88unpack::Cp932Converter converter;
    converter.open();
    return notAContainer(Encoding(&converter), path_);
  }
  std::FILE* const stream = fmemopen(&bytes_[0], bytes_.size(), "rb");
  if (stream == nullptr) return cannotOpen(errno, d88unpack::failureReason());
  if (!reader_.openStream(stream)) return cannotOpen(errno, d88unpack::failureReason());
  return start(strict, fileSystem);
}

bool Container::reopen(d88::D88Reader* reader, d88unpack::FileIdentity* identity) const {
  // From a path the file is opened anew, so this fails if it has been removed since.
  if (bytes_.empty()) return openInto(path_, reader, identity).opened == Opened::kOpen;
  // fmemopen wants a pointer to non-const, but the mode "rb" does not write. The new stream has
  // its own position in the shared buffer.
  std::FILE* const stream =
      fmemopen(const_cast<char*>(bytes_.data()), bytes_.size(), "rb");
  return stream != nullptr && reader->openStream(stream);
}

// Runs with mutex_ already held by openPath() or openBytes(), and must not lock it again, since
// std::mutex is not recursive.
OpenResult Container::start(bool strict, const std::string& fileSystem) {
  // First of all, since the failure messages below need utf8_.
  if (!converter_.open()) return cannotOpen(0, "no converter from code page 932");
  utf8_ = std::make_unique<Encoding>(&converter_);
  if (!fileSystem.empty()) {
    bool known = false;
    for (const std::string& name : d88fs::fileSystemNames()) known = known || name == fileSystem;
    if (!known) {
      OpenResult result;
      result.opened = Opened::kUnknownFileSystem;
      // The bare name; the Python module puts the wording around it.
      result.reason = fileSystem;
      return result;
    }
  }
  if (d88::isD88Container(reader_)) {
    if (strict) {
      // Checked before an image is read, so a strict opening fails early.
      const OpenResult whole = firstCutShort(reader_, *utf8_);
      if (whole.opened != Opened::kOpen) return whole;
    }
    // The concrete source is owned here, while source_ points to whichever of the two kinds was
    // made.
    d88Source_ = std::make_unique<d88::D88Source>(reader_);
    source_ = d88Source_.get();
  } else {
    // Several geometries can share one size, so the image is given all the candidates.
    std::vector<d88::PlainGeometry> layouts = d88::plainGeometriesOfSize(reader_.fileSize());
    if (layouts.empty()) return notAContainer(*utf8_, path_);
    plainSource_ = std::make_unique<d88::PlainImage>(reader_, std::move(layouts));
    source_ = plainSource_.get();
  }
  options_.mode = d88unpack::Mode::kList;
  options_.fileSystem = fileSystem;
  // Works on *source_, so the source has to exist first.
  reading_ = std::make_unique<d88unpack::ImageReading>(*source_, options_);
  // Every image read once, in file order, as a run reads them.
  for (int32_t number = 1; number <= source_->imageCount(); ++number) {
    const d88unpack::ImageReading::Image image = reading_->read(number);
    ImageSummary summary;
    summary.number = number;
    // The source is asked after read(number), while it stands on that image. Without a header the
    // name, media and protection keep their defaults.
    if (source_->hasHeader()) {
      summary.storedName = source_->imageName();
      summary.media = d88unpack::mediaTypeName(source_->mediaType());
      summary.writeProtected = source_->writeProtect() != 0;
    }
    // Left unset when no file system read the image; Python then sees None.
    if (image.result == d88unpack::ImageReading::Result::kRead) {
      summary.fileSystem = image.fileSystem.name;
    }
    summary.bids = image.bids;
    summary.bytesLacking = source_->bytesLacking();
    images_.push_back(std::move(summary));
    // After the loop the last image is the loaded one: of three images, a first call for number 3
    // needs no second reading.
    loaded_ = number;
    volume_ = image.volume;
  }
  return {};
}

std::string Container::sourceName() const {
  return source_ == nullptr ? "" : d88unpack::sourceName(*source_);
}

std::string Container::show(const std::string& stored) {
  // The converter behind utf8_ is shared by all threads that use this container.
  std::lock_guard<std::mutex> lock(mutex_);
  return utf8_->show(stored).text;
}

std::string Container::infoLines() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The tool runs once per container; later calls get the kept text.
  if (info_) return *info_;
  // A separate reader, so the run does not move source_ off the image that volume_ belongs to.
  d88::D88Reader reader;
  d88unpack::FileIdentity identity;
  // The empty answer is not kept, so the next call tries again.
  if (!reopen(&reader, &identity)) return "";
  d88unpack::Options options;
  options.mode = d88unpack::Mode::kInfo;
  options.json = true;
  options.anyOption = true;
  options.fileSystem = options_.fileSystem;
  options.container = path_;
  info_ = runTool(reader, options, identity);
  return *info_;
}

// The caller must hold mutex_ and be done with the pointer before letting go, as loading another
// image replaces volume_. Null means a number outside 1 to the count of images, or an image
// without a volume.
const d88fs::Volume* Container::load(int32_t number) {
  if (number < 1 || number > static_cast<int32_t>(images_.size())) return nullptr;
  // One volume is kept, so going back and forth between images 1 and 2 reads one of them at every
  // switch.
  if (loaded_ != number) {
    volume_ = reading_->read(number).volume;
    loaded_ = number;
  }
  return volume_;
}

bool Container::entries(int32_t number, const std::string& directory, bool recursive,
                        std::vector<ImageEntry>* entries) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries->clear();
  const d88fs::Volume* const volume = load(number);
  if (volume == nullptr) return false;
  d88unpack::WalkSelection selection;
  selection.listed = utf8_.get();
  selection.utf8 = utf8_.get();
  // The walk starts at the top, so a named directory is reached only by recursing, even when just
  // its direct entries are wanted.
  selection.recursive = recursive || !directory.empty();
  std::vector<ImageEntry> all;
  Collecting output(*utf8_, &all);
  std::vector<bool> matched;
  // Called by hand to give the output the image number, which walkVolume() is not passed.
  output.beginImage(number, *volume);
  d88unpack::walkVolume(*volume, selection, &matched, output);
  if (directory.empty() && !recursive) {
    *entries = std::move(all);
    return true;
  }
  bool found = directory.empty();
  const std::string prefix = directory.empty() ? "" : directory + "/";
  for (ImageEntry& e : all) {
    // The directory itself must turn up in the walk. An empty one thus counts as found, while a
    // file of that name does not.
    if (!directory.empty() && e.path == directory &&
        e.entry.kind == d88fs::EntryKind::kDirectory) {
      found = true;
    }
    const std::string& parent = e.entry.utf8Directory;
    // For directory "A" the prefix is "A/". Recursively, entries whose parent is "A/" or "A/B/"
    // match; otherwise just those in "A/". The slash keeps out "AB/". With no directory named, the
    // prefix is empty and everything matches.
    const bool below = recursive ? parent.compare(0, prefix.size(), prefix) == 0 : parent == prefix;
    // Moved last, because parent refers into the entry.
    if (below) entries->push_back(std::move(e));
  }
  return found;
}

void Container::content(const ImageEntry& entry, bool asText, std::string* bytes,
                        std::vector<std::string>* damage) {
  std::lock_guard<std::mutex> lock(mutex_);
  bytes->clear();
  damage->clear();
  const d88fs::Volume* const volume = load(entry.image);
  if (volume == nullptr) return;
  const DirectoryEntry& e = entry.entry;
  d88fs::FileBytes pieces;
  if (e.kind == d88fs::EntryKind::kFile) {
    const d88unpack::FileContent file(*volume, e, asText, *utf8_);
    for (const d88fs::BytePiece& piece : file.pieces()) {
      bytes->append(reinterpret_cast<const char*>(piece.bytes), piece.size);
    }
    // Entries whose form is not text are converted here from their character set; for the others
    // the pieces are taken as FileContent gave them.
    if (asText && !e.textForm.isText()) *bytes = utf8_->fileText(e.characterSet, *bytes);
    // Asked for again as stored, because the damage is traced through the sectors on disk and not
    // through the content handed out.
    volume->fileBytes(e, &pieces);
  } else if (e.kind == d88fs::EntryKind::kDirectory) {
    // A directory yields no bytes to the caller, just the damage of its own sectors.
    volume->directoryBytes(e, &pieces);
  }
  std::vector<d88fs::VolumeSector> sectors;
  for (const d88fs::BytePiece& piece : pieces.pieces) volume->sectorsOf(piece, &sectors);
  for (const d88fs::VolumeSector& sector : sectors) {
    // Only sectors that could not be read are reported, one message each.
    if (sector.loaded) continue;
    damage->push_back(formatted(*utf8_, d88unpack::kUnreadSector, entry.path.c_str(),
                              static_cast<int>(entry.image),
                              static_cast<int>(sector.place.track),
                              static_cast<int>(sector.place.record)));
  }
  // A broken chain is noted after the sectors, whether it was met while gathering these bytes or
  // marked on the entry itself.
  if (pieces.broken || e.brokenDirectory) {
    damage->push_back(entry.path + ": " + message(*utf8_, d88unpack::kBrokenChain));
  }
}

}  // namespace d88py
