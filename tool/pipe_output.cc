#include "tool/pipe_output.h"

#include "tool/file_chain.h"
#include "tool/messages.h"

namespace d88unpack {

bool PipeOutput::entry(const VolumeBuffers& volume, const DirectoryEntry& entry) {
  if (entry.attributes & (kAttributeVolumeLabel | kAttributeDirectory)) return true;
  FileBytes bytes;
  followChain(volume, entry, &bytes);
  for (size_t i = 0; i < bytes.count; ++i) {
    std::fwrite(bytes.pieces[i].bytes, 1, bytes.pieces[i].size, output_);
  }
  if (std::ferror(output_)) {
    reporting_.text(kWriteFailure);
    return false;
  }
  if (bytes.broken) reporting_.entry(entry.name, kBrokenChain);
  return true;
}

}  // namespace d88unpack
