// Writes files onto an N88-BASIC disk (n88_file_system.h) as the PC-8801
// does: names of 6 + 3 bytes upper-cased, the kind in the attribute, whole
// records (a binary file stored as given, its addresses in its first
// bytes), clusters from the first free one upward, the last one's FAT byte
// 0xC0 + the records used in it, the three FAT copies kept equal.
#ifndef FS_N88_N88_WRITER_H_
#define FS_N88_N88_WRITER_H_

#include <memory>
#include <string>
#include <vector>

#include "d88fs/file_system_writer.h"

namespace d88fs {
namespace n88 {

class N88Writer : public FileSystemWriter {
 public:
  // The writer of the disk `image` holds; null unless every record of a 2D
  // disk is there.
  static std::unique_ptr<N88Writer> open(HeldImage& image);

  bool diskName(const std::string& hostName, bool shorten, std::string* name) const override;
  WriteOutcome write(const NewFile& file, bool keepExisting) override;
  std::vector<std::string> names() const override;
  Removal remove(const std::string& path) override;

 private:
  N88Writer() = default;
  uint8_t* entry(int32_t index) const;
  int32_t find(const std::string& name) const;
  std::vector<int32_t> chain(int32_t start) const;
  // Sets `cluster`'s byte in every FAT copy.
  void setFat(int32_t cluster, uint8_t value);

  std::vector<uint8_t*> records_;
  uint8_t* fat_ = nullptr;  // the first copy
};

}  // namespace n88
}  // namespace d88fs

#endif  // FS_N88_N88_WRITER_H_
