#include "tool/list_output.h"

namespace d88unpack {

bool ListOutput::entry(const VolumeBuffers&, const DirectoryEntry& entry) {
  std::fputs(listingLine(entry).c_str(), listing_);
  std::fputs("\n", listing_);
  return true;
}

}  // namespace d88unpack
