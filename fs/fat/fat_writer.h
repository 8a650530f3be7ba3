// Writes files into the root directory of a FAT12 volume that its boot
// sector describes (boot_volume.h), as DOS writes them: 8.3 names
// (short_name.h) with the archive bit and the file's date and time, data
// from the first free cluster upward, chains ending in FFF, every FAT copy
// the same. A boot program is code put into the boot sector's code area
// (fat_format.h), its parameter blocks kept.
#ifndef FS_FAT_FAT_WRITER_H_
#define FS_FAT_FAT_WRITER_H_

#include <memory>
#include <string>
#include <vector>

#include "d88fs/file_system_writer.h"
#include "fs/fat/boot_volume.h"
#include "fs/fat/short_name.h"

namespace d88fs {
namespace fat {

class FatWriter : public FileSystemWriter {
 public:
  // The writer of the volume `image` holds; null when its boot sector holds
  // no usable parameter block (parseBootGeometry()) or a sector of the
  // volume is missing or short.
  static std::unique_ptr<FatWriter> open(HeldImage& image);

  bool diskName(const std::string& hostName, bool shorten, std::string* name) const override;
  WriteOutcome write(const NewFile& file, bool keepExisting) override;
  std::vector<std::string> names() const override;
  bool remove(const std::string& name) override;
  WriteOutcome writeBoot(const NewFile& file) override;

 private:
  FatWriter() = default;

  uint8_t* rootEntry(int32_t index) const;
  // The index of the live file entry named `stored`; -1 for none.
  int32_t findEntry(const StoredName& stored) const;
  // Marks entry `index` deleted, with the long-name entries before it.
  void deleteEntry(int32_t index);
  uint16_t fatValue(int32_t cluster) const;
  // Sets `cluster`'s value in every FAT copy.
  void setFat(int32_t cluster, uint16_t value);
  // The clusters of the chain from `start`, up to its end or to a value that
  // leaves the volume or comes back.
  std::vector<int32_t> chain(int32_t start) const;

  BootGeometry geometry_;
  std::vector<uint8_t*> sectors_;  // every logical sector, in the image
};

}  // namespace fat
}  // namespace d88fs

#endif  // FS_FAT_FAT_WRITER_H_
