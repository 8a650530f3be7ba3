// -l: the listing lines that a run prints, and nothing created.
#ifndef TOOL_LIST_OUTPUT_H_
#define TOOL_LIST_OUTPUT_H_

#include <cstdio>

#include "tool/entry_output.h"

namespace d88unpack {

// Prints each entry's listing line, line end included, to `listing`, which
// stays owned by the caller. Never fails: a listing that cannot be written
// is found by the run at its end.
class ListOutput : public EntryOutput {
 public:
  explicit ListOutput(std::FILE* listing) : listing_(listing) {}

  bool beginImage(int32_t, const LoadedSectors&) override { return true; }
  bool entry(const VolumeBuffers& volume, const DirectoryEntry& entry) override;

 private:
  std::FILE* const listing_;
};

}  // namespace d88unpack

#endif  // TOOL_LIST_OUTPUT_H_
