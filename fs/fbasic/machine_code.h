// Where a machine-code file of F-BASIC ends. F-BASIC stores such a file as
// 00, the data's length (2 bytes, big-endian), its load address (2, big-
// endian), the data, then the trailer FF 00 00 and the execution address
// (2, big-endian); the FAT counts the records up to the trailer's last byte.
#ifndef FS_FBASIC_MACHINE_CODE_H_
#define FS_FBASIC_MACHINE_CODE_H_

#include <cstddef>
#include <cstdint>
#include <optional>

namespace d88fs {
namespace fbasic {

constexpr size_t kHeaderSize = 5;
constexpr size_t kTrailerSize = 5;

struct MachineCode {
  uint16_t dataLength = 0;
  uint16_t loadAddress = 0;
  uint16_t execAddress = 0;
  // The bytes from the header's first through the trailer's last.
  size_t fileLength = 0;
};

// The header and trailer of the `size` bytes at `bytes` (a file's records
// as its chain gives them, `recordSize` bytes each): found where the header
// begins 00 and the trailer, at 5 + the length, begins FF 00 00 and ends in
// the last record. Nullopt where they are not there: the file is damaged.
std::optional<MachineCode> machineCode(const uint8_t* bytes, size_t size, size_t recordSize);

}  // namespace fbasic
}  // namespace d88fs

#endif  // FS_FBASIC_MACHINE_CODE_H_
