#include <algorithm>
#include <array>
#include <cstdio>

#include "tool/directory_entry.h"
#include "tool/file_time.h"
#include "tool/messages.h"
#include "tool/volume.h"

namespace d88unpack {

namespace {

void reportEntry(std::FILE* messages, const std::string& name,
                 const char* message) {
  std::fputs(name.c_str(), messages);
  std::fputs(": ", messages);
  std::fputs(message, messages);
}

// Copies one plain file out of the volume into a file of its name in the
// current directory. The listing line has been printed up to its line end;
// this ends it, unless a write fails first. Returns false after reporting a
// write failure.
bool extractFile(const VolumeBuffers& volume, const DirectoryEntry& entry,
                 std::FILE* listing, std::FILE* messages) {
  std::FILE* out = std::fopen(entry.name.c_str(), "wb");
  if (out == nullptr) {
    std::fputs(kWriteFailure, messages);
    return false;
  }
  const auto writeFailed = [&] {
    std::fclose(out);
    std::fputs(kWriteFailure, messages);
    return false;
  };
  const auto clusterBytes = [&](int32_t cluster) {
    return volume.diskArea.data() + (cluster - kFirstCluster) * kSectorSize;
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
    std::fwrite(clusterBytes(cluster), 1, piece, out);
    remaining -= piece;
    if (std::ferror(out)) return writeFailed();
    cluster = volume.fatTable[cluster];
  }
  // The line ends before the last piece is written.
  std::fputs("\n", listing);
  if (!broken && remaining > 0) {
    // The last piece is written from the cluster whose entry ends the chain
    // and runs on into the clusters that follow it on the disk, up to the
    // end of the disk.
    const int32_t available =
        kDiskAreaSize - (cluster - kFirstCluster) * kSectorSize;
    std::fwrite(clusterBytes(cluster), 1, std::min(remaining, available), out);
    if (std::ferror(out)) return writeFailed();
    broken = remaining > available;
  }
  if (broken) reportEntry(messages, entry.name, kBrokenChain);
  if (std::fclose(out) != 0) {
    std::fputs(kWriteFailure, messages);
    return false;
  }
  // Failing to set the time is no write failure: the file then keeps the
  // time it was written at, as it does for dates that name no real moment.
  setModificationTime(entry.name, entry.date, entry.time);
  return true;
}

}  // namespace

bool listAndExtract(const VolumeBuffers& volume, std::FILE* listing,
                    std::FILE* messages) {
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
    if (!extractFile(volume, entry, listing, messages)) return false;
  }
  return true;
}

}  // namespace d88unpack
