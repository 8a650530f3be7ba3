#include "tool/list_output.h"

namespace d88unpack {

bool ListOutput::entry(const LoadedVolume&, const DirectoryEntry& entry) {
  listing_.begin(entry, image_);
  listing_.endLine();
  listing_.finish({Outcome::kListed});
  return true;
}

}  // namespace d88unpack
