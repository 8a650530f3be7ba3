// The build without libarchive: no file is an archive it reads.
#include "tool/archive_run.h"

namespace d88unpack {

bool buildReadsArchives() { return false; }

bool runArchive(const Options&, const FileIdentity&, OutputTree&, std::set<std::string>*,
                std::FILE*, std::FILE*, int*, TestTotals*) {
  return false;
}

bool expandArchiveInputs(PackOptions*, const FileIdentity&, const Encoding&, std::FILE*) {
  return true;
}

std::FILE* reopenArchiveMember(std::FILE*) { return nullptr; }

}  // namespace d88unpack
