// The listing on standard output: lines as the plain run prints them, or one
// JSON object per entry for programs (-j).
#ifndef TOOL_LISTING_H_
#define TOOL_LISTING_H_

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "d88/disk_source.h"
#include "d88fs/file_system.h"
#include "d88fs/volume.h"
#include "tool/directory_entry.h"
#include "tool/encoding.h"

namespace d88unpack {

// What became of an entry.
enum class Outcome {
  kListed,       // listed only: -l, a volume label or directory, -p
  kExtracted,    // its file was created and written in full
  kKept,         // -n: something was at its name and stayed
  kUnsafe,       // its name was refused
  kBroken,       // its chain is broken; the bytes found before were written
  kWriteFailed,  // its file could not be created or written
  kSound,        // -t: its bytes all come from this image
  kDamaged,      // a record its bytes come from is missing or holds a read error
};

// How many of the records that an entry's bytes come from the image lacks
// (their bytes are zeros) and how many it holds with a read-error status,
// each record counted once.
struct RecordDamage {
  int32_t missing = 0;
  int32_t readErrors = 0;

  bool any() const { return missing > 0 || readErrors > 0; }
};

struct EntryReport {
  // Not explicit: {Outcome::kListed} reads as the report it is.
  EntryReport(Outcome what, int64_t written = -1) : outcome(what), bytes(written) {}

  Outcome outcome;
  // The bytes written for the file (or, with -t, that a run would write);
  // -1 when no file is written.
  int64_t bytes;
  // -t: the sectors (track, record) that the file needs and the image does
  // not deliver, reported for it.
  std::vector<std::pair<int32_t, int32_t>> missingSectors;
  // The records its bytes come from that are missing or hold a read error;
  // -j gives them as "missingRecords" and "badRecords" where there are any.
  RecordDamage damage;
  // Where the system takes names that differ only in case for one: the N of
  // "NAME~N.EXT" the file was written as, to keep it from another; 0 for
  // its own name.
  int writtenNumber = 0;
};

// `text`, valid UTF-8, as a JSON string: quotes, backslashes and control
// characters escaped.
std::string jsonString(const std::string& text);

// The bytes of `bytes` as upper-case hex digits, two a byte.
std::string hexBytes(const std::string& bytes);

// The value of a file system's own field (d88fs::Field) as JSON: an integer
// as a decimal number; an address as a decimal number too, as the objects
// have always given Hu-BASIC's load and execution addresses (programs read
// them as numbers, not as hex text); a text as a JSON string; a flag as
// true or false.
std::string jsonValue(const d88fs::FieldValue& value);

// The members of a JSON object for `geometry` (without braces):
// "cylinders", "heads", "sectorsPerTrack", "sectorSize".
std::string geometryObject(const d88fs::Geometry& geometry);

// What the file of `source` is, as -j names it: "d88" or "plain".
std::string sourceName(const d88::DiskSource& source);

// The usual name of a D88 media byte ("2D", "2DD", "2HD", "1D", "1DD"), or
// "0xNN" for any other value.
std::string mediaTypeName(int32_t mediaType);

// The file system an image was read with, for -v.
struct ImageFileSystem {
  std::string name;             // its -f name
  const char* label = nullptr;  // its label, a text of messages.h
  d88fs::Geometry geometry;
  // The media byte that gave the geometry (d88fs::Volume::layoutMediaByte),
  // which the -v line then names in the label's place.
  std::optional<uint8_t> layoutMediaByte;
  d88fs::Bid bid;
  // What the volume says of the disk (d88fs::Volume::diskFields).
  std::vector<std::pair<std::string, int64_t>> diskFields;
  // The -v line names the file system and its geometry: on every image but
  // those read with the fixed geometry by detection.
  bool shownOnLine = false;
  // -b: the JSON object also carries "geometry" as -b has always given it.
  bool bootSectorOption = false;
};

// How the texts name the file system that read an image: its label (or
// the media byte that gave its layout) and its geometry, then what it says
// of the disk ("ブートセクタ 80x2x9x512", "N88-BASIC 40x2x16x256, ディスク属性
// 0x00"), as `shown` shows the tool's texts.
std::string fileSystemText(const ImageFileSystem& fileSystem, const Encoding& shown);

class Listing {
 public:
  virtual ~Listing() = default;

  // -v: names image `number` (from 1), selected in `source`, before its
  // entries; `fileSystem` says how it was read.
  virtual void image(int32_t number, const d88::DiskSource& source,
                     const ImageFileSystem& fileSystem) = 0;
  // An entry of image `image` begins; the text listing prints its line up
  // to the line end.
  virtual void begin(const DirectoryEntry& entry, int32_t image) = 0;
  // The text listing ends the entry's line here.
  virtual void endLine() = 0;
  // What became of the entry begun last, once it is known; the JSON listing
  // prints its object here.
  virtual void finish(const EntryReport& report) = 0;
  // -t's verdict on the container `container` (the path as given), after
  // its last image.
  virtual void verdict(const std::string& container, int64_t damagedFiles, int64_t unreadRecords,
                       int64_t unreadImages, int64_t cutShortImages) = 0;
};

// The lines of the plain run (listingLine), names shown by `encoding`; the
// -v line is kImageLineFormat. Prints to `stream`; the stream and the
// encoding stay owned by the caller.
class TextListing : public Listing {
 public:
  TextListing(std::FILE* stream, const Encoding& encoding)
      : stream_(stream), encoding_(encoding) {}

  void image(int32_t number, const d88::DiskSource& source,
             const ImageFileSystem& fileSystem) override;
  void begin(const DirectoryEntry& entry, int32_t image) override;
  void endLine() override;
  void finish(const EntryReport&) override {}
  // kTestSound, or kTestSummary with the counts (kTestSummaryCut where
  // images are cut short).
  void verdict(const std::string& container, int64_t damagedFiles, int64_t unreadRecords,
               int64_t unreadImages, int64_t cutShortImages) override;

 private:
  std::FILE* const stream_;
  const Encoding& encoding_;
};

// One JSON object per line (README, "A listing for programs"), each naming
// the `container` it comes from (the path as given) first. Names are shown
// by `utf8`, which must convert to UTF-8.
class JsonListing : public Listing {
 public:
  JsonListing(std::FILE* stream, const Encoding& utf8, const std::string& container)
      : stream_(stream), utf8_(utf8), container_(jsonString(container)) {}

  void image(int32_t number, const d88::DiskSource& source,
             const ImageFileSystem& fileSystem) override;
  void begin(const DirectoryEntry& entry, int32_t image) override;
  void endLine() override {}
  void finish(const EntryReport& report) override;
  // {"container":PATH,"damagedFiles":F,"unreadRecords":S,"unreadImages":I},
  // and "cutShortImages":C where images are cut short.
  void verdict(const std::string& container, int64_t damagedFiles, int64_t unreadRecords,
               int64_t unreadImages, int64_t cutShortImages) override;

 private:
  std::FILE* const stream_;
  const Encoding& utf8_;
  const std::string container_;  // as a JSON string
  DirectoryEntry entry_;
  int32_t image_ = 0;
};

}  // namespace d88unpack

#endif  // TOOL_LISTING_H_
