// The bytes a run writes for a file: those its file system gives, or with
// -a, for a file its file system marks as text, that text.
#ifndef TOOL_FILE_CONTENT_H_
#define TOOL_FILE_CONTENT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "d88fs/volume.h"
#include "tool/directory_entry.h"
#include "tool/encoding.h"
#include "tool/entry_output.h"
#include "tool/listing.h"

namespace d88unpack {

class FileContent {
 public:
  // The bytes of the file `entry` of `volume` (d88fs::Volume::fileBytes);
  // with `asText`, where the entry's text form is text, their text
  // (d88fs::asText) with this system's line ends (textLineEnd()), as
  // `encoding` writes a text of the entry's character set
  // (Encoding::fileText). The volume must outlive this.
  FileContent(const d88fs::Volume& volume, const DirectoryEntry& entry, bool asText,
              const Encoding& encoding);
  FileContent(const FileContent&) = delete;
  FileContent& operator=(const FileContent&) = delete;

  const std::vector<d88fs::BytePiece>& pieces() const {
    return converted_ ? textPieces_ : stored_.pieces;
  }
  // The chain of the file's bytes, or of its program's lines, breaks early.
  bool broken() const { return stored_.broken || textBroken_; }
  int64_t size() const {
    return converted_ ? static_cast<int64_t>(text_.size()) : stored_.size();
  }
  // The records the stored bytes come from that are missing or hold a read
  // error (recordDamage), text or not, as things stand when asked: asked
  // after the bytes are written, bytes seen in place that the container
  // lost meanwhile count as missing.
  RecordDamage damage() const { return recordDamage(volume_, stored_); }

 private:
  const d88fs::Volume& volume_;
  d88fs::FileBytes stored_;
  // With -a, the text written instead of the stored bytes.
  bool converted_ = false;
  bool textBroken_ = false;
  std::string text_;
  std::vector<d88fs::BytePiece> textPieces_;
};

}  // namespace d88unpack

#endif  // TOOL_FILE_CONTENT_H_
