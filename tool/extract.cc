#include "tool/extract.h"

#include <algorithm>
#include <array>

#include "tool/directory_entry.h"
#include "tool/file_time.h"
#include "tool/messages.h"

namespace d88unpack {

namespace {

void reportEntry(std::FILE* messages, const std::string& name,
                 const char* message) {
  std::fputs(name.c_str(), messages);
  std::fputs(": ", messages);
  std::fputs(message, messages);
}

// Copies one plain file out of the volume into a new file of its name in the
// current directory. The listing line has been printed up to its line end;
// this ends it, unless the file cannot be created. The file's bytes are
// gathered as pieces of the disk area and written at once. Returns false
// after reporting a write failure.
bool extractFile(const VolumeBuffers& volume, const DirectoryEntry& entry,
                 const FileIdentity& container, std::FILE* listing,
                 std::FILE* messages) {
  OutputFile out;
  switch (out.create(entry.name, container)) {
    case OutputFile::Created::kCreated:
      break;
    case OutputFile::Created::kIsContainer:
      // Writing there would destroy the container the run is reading.
      std::fputs("\n", listing);
      reportEntry(messages, entry.name, kUnsafeName);
      return true;
    case OutputFile::Created::kFailed:
      std::fputs(kWriteFailure, messages);
      return false;
  }
  // At most one piece per cluster of the disk, and the last one.
  std::array<OutputFile::Piece, kLastCluster + 1> pieces;
  size_t count = 0;
  const auto append = [&](int32_t cluster, int32_t size) {
    const uint8_t* const bytes =
        volume.diskArea.data() + (cluster - kFirstCluster) * kSectorSize;
    // Clusters that follow each other on the disk make one piece.
    if (count > 0 && pieces[count - 1].bytes + pieces[count - 1].size == bytes) {
      pieces[count - 1].size += static_cast<size_t>(size);
    } else {
      pieces[count++] = {bytes, static_cast<size_t>(size)};
    }
  };

  // The size, not the chain, decides how much is written, and nothing is
  // written past it: a chain longer than the size needs is not followed to
  // its end. A negative size gives an empty file.
  int32_t remaining = std::max(entry.size, 0);
  int32_t cluster = entry.startCluster;
  std::array<bool, kLastCluster + 1> used{};
  bool broken = false;
  while (remaining > 0) {
    // A cluster number outside the disk, or one seen before (a loop), ends
    // the file where it stands.
    if (cluster < kFirstCluster || cluster > kLastCluster || used[cluster]) {
      broken = true;
      break;
    }
    used[cluster] = true;
    if (volume.fatTable[cluster] == kEndOfChain) break;
    const int32_t piece = std::min(remaining, kSectorSize);
    append(cluster, piece);
    remaining -= piece;
    cluster = volume.fatTable[cluster];
  }
  // The line ends before the last piece is written.
  std::fputs("\n", listing);
  if (!broken && remaining > 0) {
    // The last piece is taken from the cluster whose entry ends the chain
    // and runs on into the clusters that follow it on the disk, up to the
    // end of the disk.
    const int32_t available =
        kDiskAreaSize - (cluster - kFirstCluster) * kSectorSize;
    append(cluster, std::min(remaining, available));
    broken = remaining > available;
  }
  if (!out.write(pieces.data(), count)) {
    std::fputs(kWriteFailure, messages);
    return false;
  }
  if (broken) reportEntry(messages, entry.name, kBrokenChain);
  // Failing to set the time is no write failure: the file then keeps the
  // time it was written at, as it does for dates that name no real moment.
  if (const std::optional<std::time_t> moment = entryTime(entry)) {
    out.setModificationTime(*moment);
  }
  if (!out.close()) {
    std::fputs(kWriteFailure, messages);
    return false;
  }
  return true;
}

}  // namespace

bool listAndExtract(const VolumeBuffers& volume, const FileIdentity& container,
                    std::FILE* listing, std::FILE* messages) {
  for (int32_t index = 0; index < kRootEntries; ++index) {
    const uint8_t* const bytes =
        volume.rootDirectory.data() + index * kDirectoryEntrySize;
    if (bytes[0] == kDeletedEntry) continue;
    if (bytes[0] == kEndOfDirectory) return true;
    const DirectoryEntry entry = decodeDirectoryEntry(bytes);
    std::fputs(listingLine(entry).c_str(), listing);
    // Volume labels and directories are listed, never extracted.
    if (entry.attributes & (kAttributeVolumeLabel | kAttributeDirectory)) {
      std::fputs("\n", listing);
      continue;
    }
    // A name that would lead out of the current directory creates nothing.
    if (!isSafeOutputName(entry.name)) {
      std::fputs("\n", listing);
      reportEntry(messages, entry.name, kUnsafeName);
      continue;
    }
    if (!extractFile(volume, entry, container, listing, messages)) {
      return false;
    }
  }
  return true;
}

}  // namespace d88unpack
