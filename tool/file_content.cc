/*
 * Gathers the bytes to write for a file: the stored pieces as they are, or a converted copy when
 * text is asked for and the entry's text form is text.
 */
#include "tool/file_content.h"

#include "d88fs/program_text.h"
#include "tool/entry_output.h"
#include "tool/platform.h"

namespace d88unpack {

FileContent::FileContent(const d88fs::Volume& volume, const DirectoryEntry& entry, bool asText,
                         const Encoding& encoding)
    : volume_(volume) {
  volume.fileBytes(entry, &stored_);
  lookAtEveryPage(stored_);
  if (!asText || !entry.textForm.isText()) return;
  const std::vector<uint8_t> stored = stored_.joined();
  const d88fs::ProgramText text =
      d88fs::asText(entry.textForm, stored.data(), stored.size(), textLineEnd());
  text_ = encoding.fileText(entry.characterSet, text.text);
  converted_ = true;
  if (!text_.empty()) {
    // The piece points into text_, so text_ must not change after this.
    textPieces_.push_back({reinterpret_cast<const uint8_t*>(text_.data()), text_.size()});
  }
  textBroken_ = text.broken;
}

}  // namespace d88unpack
