// Writes files onto a Hu-BASIC disk (hubasic_file_system.h) as the X1
// does: names of 13 + 3 bytes keeping their case, the kind in the mode
// byte, the exact size, load and execution addresses, the date and time in
// BCD, clusters from the first free one upward, the last one's FAT byte
// 0x80 + the records used in it - 1. A boot program's entry is slot 0
// record 1 (extension "Sys", its start a record), its records consecutive
// from the first run of free clusters that holds them, marked used in the
// FAT as a file's.
#ifndef FS_HUBASIC_HUBASIC_WRITER_H_
#define FS_HUBASIC_HUBASIC_WRITER_H_

#include <memory>
#include <string>
#include <vector>

#include "d88fs/file_system_writer.h"

namespace d88fs {
namespace hubasic {

class HuBasicWriter : public FileSystemWriter {
 public:
  // The writer of the disk `image` holds; null unless every record of a 2D
  // disk is there.
  static std::unique_ptr<HuBasicWriter> open(HeldImage& image);

  bool diskName(const std::string& hostName, bool shorten, std::string* name) const override;
  WriteOutcome write(const NewFile& file, bool keepExisting) override;
  std::vector<std::string> names() const override;
  Removal remove(const std::string& path) override;
  WriteOutcome writeBoot(const NewFile& file) override;
  // The X1's text files end their lines with CR alone.
  const char* lineEnd() const override { return "\r"; }

 private:
  HuBasicWriter() = default;
  uint8_t* entry(int32_t index) const;
  // The index of the live entry named `name`; -1 for none.
  int32_t find(const std::string& name) const;
  // The clusters of the chain from `start`, up to its end or a byte that
  // leaves clusters 2 to 79 or comes back.
  std::vector<int32_t> chain(int32_t start) const;

  std::vector<uint8_t*> records_;
  uint8_t* fat_ = nullptr;
};

}  // namespace hubasic
}  // namespace d88fs

#endif  // FS_HUBASIC_HUBASIC_WRITER_H_
