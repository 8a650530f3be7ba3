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

  const std::vector<d88fs::BytePiece>& pieces() const { return bytes_.pieces; }
  // The chain of the file's bytes, or of its program's lines, breaks early.
  bool broken() const { return bytes_.broken; }
  int64_t size() const { return bytes_.size(); }
  // The records the stored bytes come from that are missing or hold a read
  // error (recordDamage), text or not.
  const RecordDamage& damage() const { return damage_; }

 private:
  d88fs::FileBytes bytes_;
  RecordDamage damage_;
  std::string text_;
};

}  // namespace d88unpack

#endif  // TOOL_FILE_CONTENT_H_
