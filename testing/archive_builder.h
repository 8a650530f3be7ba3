// Archives made byte by byte for the tests: zip (stored members), tar
// (ustar) and gzip (stored deflate blocks), with the names, flags and sizes
// a test gives, so that damaged and crafted ones are as easy to make as
// sound ones.
#ifndef TESTING_ARCHIVE_BUILDER_H_
#define TESTING_ARCHIVE_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "testing/d88_builder.h"

namespace d88test {

struct ArchiveMember {
  std::string name;  // the bytes stored as its path
  Bytes data;
  // zip: the general-purpose flags (0x800: the name is UTF-8; 1: encrypted).
  uint16_t zipFlags = 0;
  // tar: the size its header declares, or -1 for the data's.
  int64_t declaredSize = -1;
};

// A zip archive of `members`, each stored (not compressed).
Bytes buildZip(const std::vector<ArchiveMember>& members);

// A tar archive of `members` (a name ending in '/' makes a directory).
Bytes buildTar(const std::vector<ArchiveMember>& members);

// `data` as a gzip file.
Bytes gzipped(const Bytes& data);

}  // namespace d88test

#endif  // TESTING_ARCHIVE_BUILDER_H_
