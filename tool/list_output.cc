/*
 * Passes each directory entry to the listing as begin, endLine, finish; a JSON listing writes only
 * in finish, with the number `beginImage` last stored.
 */
#include "tool/list_output.h"

#include "tool/messages.h"

namespace d88unpack {

bool ListOutput::entry(const d88fs::Volume&, const DirectoryEntry& entry) {
  reporting_.listing.begin(entry, image_);
  reporting_.listing.endLine();
  reporting_.listing.finish({entry.brokenDirectory ? Outcome::kBroken : Outcome::kListed});
  return true;
}

void ListOutput::brokenDirectory(const DirectoryEntry& entry) {
  reporting_.entry(entry, kBrokenChain);
}

}  // namespace d88unpack
