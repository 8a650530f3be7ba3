// Long names (VFAT), which later systems write as entries of attribute 0x0F
// before a file's 8.3 entry.
//
// Each long-name entry holds 13 UTF-16 code units of the name (at bytes 1 to
// 10, 14 to 25 and 28 to 31), its sequence number at byte 0 (1 for the
// first part of the name; 0x40 marks the entry with the last part, which
// comes first on disk) and at byte 13 the checksum of the 8.3 entry's 11
// name bytes. The name ends at a code unit 0 or at the end of its parts.
#ifndef FS_FAT_LONG_NAME_H_
#define FS_FAT_LONG_NAME_H_

#include <cstdint>
#include <string>
#include <vector>

namespace d88fs {
namespace fat {

class LongNameEntries {
 public:
  // Forgets what was collected (at an entry that is neither a long-name
  // entry nor the 8.3 entry they belong to).
  void reset() { expected_ = -1; }

  // Takes the long-name entry `entry` (32 bytes), the next on disk.
  void add(const uint8_t* entry);

  // The long name, in UTF-8, that the entries collected give the 8.3 entry
  // `entry` (32 bytes) when they are intact: the parts from the one marked
  // last down to 1, one after the other, each with the checksum of `entry`'s
  // name, and valid UTF-16. Empty otherwise.
  std::string nameFor(const uint8_t* entry) const;

 private:
  int expected_ = -1;  // the sequence number the next entry must have; -1: none
  uint8_t checksum_ = 0;
  std::vector<uint16_t> units_;
};

// The checksum that long-name entries carry of an 8.3 entry's 11 name bytes.
uint8_t shortNameChecksum(const uint8_t* name);

}  // namespace fat
}  // namespace d88fs

#endif  // FS_FAT_LONG_NAME_H_
