/*
 * Pours the pieces of each file's content into one stream, and asks about damage, which it
 * remembers for the exit status, only after they are out.
 */
#include "tool/pipe_output.h"

#include "tool/file_content.h"
#include "tool/messages.h"

namespace d88unpack {

bool PipeOutput::entry(const d88fs::Volume& volume, const DirectoryEntry& entry) {
  if (entry.kind != EntryKind::kFile) return true;
  const FileContent bytes(volume, entry, asText_, reporting_.shown);
  for (const BytePiece& piece : bytes.pieces()) std::fwrite(piece.bytes, 1, piece.size, output_);
  // One check after all the pieces is enough: the stream's error flag stays set once a write has
  // failed.
  if (std::ferror(output_)) {
    reporting_.writeFailure("-");
    return false;
  }
  if (bytes.broken()) reporting_.entry(entry, kBrokenChain);
  // Asked once the bytes are written: bytes the container lost meanwhile
  // count.
  const RecordDamage damage = bytes.damage();
  if (damage.any()) {
    reporting_.damagedRecords(entry, damage);
    damaged_ = true;
  }
  return true;
}

void PipeOutput::brokenDirectory(const DirectoryEntry& entry) {
  reporting_.entry(entry, kBrokenChain);
}

}  // namespace d88unpack
