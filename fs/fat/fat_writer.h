// Writes files into the directories of a FAT12 volume that its boot
// sector describes (boot_volume.h), as DOS writes them: 8.3 names
// (short_name.h) with the archive bit and the file's date and time, data
// from the first free cluster upward, chains ending in FFF, every FAT copy
// the same. A boot program is code put into the boot sector's code area
// (fat_format.h), its parameter blocks kept. Subdirectories are made as DOS
// makes them: a cluster of zeros with "." and ".." first; a full one grows
// by a cluster. Deleting marks an entry E5 and frees its chain; a
// directory is deleted only when it holds nothing.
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
  Removal remove(const std::string& path) override;
  WriteOutcome writeBoot(const NewFile& file) override;
  WriteOutcome makeDirectory(const std::string& path, const StoredTime& time) override;

 private:
  FatWriter() = default;

  // A directory's 32-byte entries, in order.
  using Entries = std::vector<uint8_t*>;
  Entries rootDirectory() const;
  // The entries of the subdirectory whose chain starts at `start`.
  Entries clusterDirectory(int32_t start) const;
  // The directory `path` names ("" the root; "A/B" its subdirectory A's
  // B), and its first cluster (0 for the root); false when one is missing.
  bool directoryOf(const std::string& path, Entries* entries, int32_t* cluster) const;
  // The index of the live entry named `stored`, of a directory or a file;
  // -1 for none.
  static int32_t findIn(const Entries& entries, const StoredName& stored, bool directory);
  // Adds to *found the path of every entry of `entries` (a directory at
  // `depth` below the root, its path `prefix`), each subdirectory's
  // entries after it unless `walked` marks its first cluster.
  void listNames(const Entries& entries, const std::string& prefix, int depth,
                 std::vector<bool>* walked, std::vector<std::string>* found) const;
  // Whether the subdirectory whose chain starts at `start` holds no entry
  // but "." and ".." (deleted ones and long-name entries aside).
  bool holdsNothing(int32_t start) const;
  // The first free entry (00 or E5); -1 for none.
  static int32_t freeEntry(const Entries& entries);
  // Marks entry `index` deleted, with the long-name entries before it.
  static void deleteEntry(const Entries& entries, int32_t index);
  static void fillEntry(uint8_t* entry, const StoredName& stored, uint8_t attributes,
                        const StoredTime& time, int32_t start, uint32_t size);
  int32_t firstSector(int32_t cluster) const;
  int64_t freeClusters() const;
  // Takes the first free cluster, ending a chain after `previous` (0: a
  // chain of its own); 0 when none is free.
  int32_t takeCluster(int32_t previous);
  // Adds a zeroed cluster to the end of the chain from `start`.
  void growDirectory(int32_t start);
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
