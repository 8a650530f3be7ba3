// A host file to write onto a disk: its bytes and modification time.
#ifndef TOOL_HOST_FILE_H_
#define TOOL_HOST_FILE_H_

#include <string>
#include <vector>

#include "d88fs/entry.h"

namespace d88unpack {

struct HostFile {
  std::vector<uint8_t> bytes;
  d88fs::StoredTime modified;  // local time
};

// Reads the file at `path` whole into *file; false (the reason in
// failureReason()) when it cannot be opened or read, or is larger than
// `most` bytes (no disk holds it: the reason is then empty).
bool readHostFile(const std::string& path, int64_t most, HostFile* file);

// The time now, local.
d88fs::StoredTime currentTime();

// The last component of `path`: what follows its last separator.
std::string hostBaseName(const std::string& path);

}  // namespace d88unpack

#endif  // TOOL_HOST_FILE_H_
