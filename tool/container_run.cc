#include "tool/container_run.h"

#include "tool/extract.h"
#include "tool/messages.h"
#include "tool/volume_loader.h"

namespace d88unpack {

bool runContainer(d88::D88Reader& reader, VolumeBuffers& volume,
                  const FileIdentity& container, std::FILE* listing,
                  std::FILE* messages) {
  const int32_t images = reader.imageCount();
  for (int32_t i = 0; i < images; ++i) {
    // Every index below the count names an image found by open().
    reader.selectImage(i);
    reader.setSectorRange(kFirstRecord, kLastRecord);
    loadVolume(reader, volume);
    if (!listAndExtract(volume, container, listing, messages)) return false;
  }
  // A listing that could not be written (a full disk, a reader that went
  // away) is a failed run.
  if (std::fflush(listing) != 0 || std::ferror(listing)) {
    std::fputs(kWriteFailure, messages);
    return false;
  }
  return true;
}

}  // namespace d88unpack
