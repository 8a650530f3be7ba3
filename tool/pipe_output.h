// -p: the bytes of the selected files on standard output, one after the
// other in listing order, and no listing.
#ifndef TOOL_PIPE_OUTPUT_H_
#define TOOL_PIPE_OUTPUT_H_

#include <cstdio>

#include "tool/entry_output.h"

namespace d88unpack {

// Writes the bytes of every plain file (d88fs::Volume::fileBytes; with
// `asText` -a's text, FileContent) to `output`; volume labels and
// directories give none. A file's name plays no part, so no name
// is refused. A broken chain is reported after the bytes found before it,
// and so are records missing or holding a read error (status 2). A
// write to `output` that fails ends the run with the write-failure message.
// The stream and `reporting` stay owned by the caller.
class PipeOutput : public EntryOutput {
 public:
  PipeOutput(std::FILE* output, const Reporting& reporting, bool asText)
      : output_(output), reporting_(reporting), asText_(asText) {}

  bool beginImage(int32_t, const d88fs::Volume&) override { return true; }
  bool entry(const d88fs::Volume& volume, const DirectoryEntry& entry) override;
  void brokenDirectory(const DirectoryEntry& entry) override;
  // A file was given from records that are missing or hold a read error.
  bool foundDamage() const override { return damaged_; }

 private:
  std::FILE* const output_;
  const Reporting& reporting_;
  const bool asText_;
  bool damaged_ = false;
};

}  // namespace d88unpack

#endif  // TOOL_PIPE_OUTPUT_H_
