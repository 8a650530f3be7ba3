#include "d88fs/file_system_writer.h"

#include "fs/fat/fat_writer.h"

namespace d88fs {

std::unique_ptr<FileSystemWriter> openFileSystemWriter(const std::string& system,
                                                       HeldImage& image) {
  if (system == "fat") return fat::FatWriter::open(image);
  return nullptr;
}

}  // namespace d88fs
