/*
 * Maps a file system's name to its writer and hands the held image to that writer's open(). Other
 * names, "fbasic" among them, give null.
 */
#include "d88fs/file_system_writer.h"

#include "fs/fat/fat_writer.h"
#include "fs/hubasic/hubasic_writer.h"
#include "fs/n88/n88_writer.h"

namespace d88fs {

std::unique_ptr<FileSystemWriter> openFileSystemWriter(const std::string& system,
                                                       HeldImage& image) {
  if (system == "fat") return fat::FatWriter::open(image);
  if (system == "hubasic") return hubasic::HuBasicWriter::open(image);
  if (system == "n88") return n88::N88Writer::open(image);
  return nullptr;
}

}  // namespace d88fs
