// -l: the listing lines that a run prints, and nothing created.
#ifndef TOOL_LIST_OUTPUT_H_
#define TOOL_LIST_OUTPUT_H_

#include "tool/entry_output.h"

namespace d88unpack {

// Lists each entry. Never fails: a listing that cannot be written is found by
// the run at its end. `reporting` stays owned by the caller.
class ListOutput : public EntryOutput {
 public:
  explicit ListOutput(const Reporting& reporting) : reporting_(reporting) {}

  bool beginImage(int32_t number, const d88fs::Volume&) override {
    image_ = number;
    return true;
  }
  bool entry(const d88fs::Volume& volume, const DirectoryEntry& entry) override;
  void brokenDirectory(const DirectoryEntry& entry) override;

 private:
  const Reporting& reporting_;
  int32_t image_ = 0;
};

}  // namespace d88unpack

#endif  // TOOL_LIST_OUTPUT_H_
