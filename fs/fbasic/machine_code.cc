#include "fs/fbasic/machine_code.h"

namespace d88fs {
namespace fbasic {

namespace {

uint16_t readBe16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

}  // namespace

std::optional<MachineCode> machineCode(const uint8_t* bytes, size_t size, size_t recordSize) {
  if (size < kHeaderSize + kTrailerSize || bytes[0] != 0x00) return std::nullopt;
  MachineCode code;
  code.dataLength = readBe16(bytes + 1);
  code.loadAddress = readBe16(bytes + 3);
  // At most 65,535 + 10 bytes: no overflow in size_t.
  code.fileLength = kHeaderSize + code.dataLength + kTrailerSize;
  // The FAT counts whole records up to the trailer's end: the trailer lies
  // inside them, in the last.
  if (code.fileLength > size || size - code.fileLength >= recordSize) return std::nullopt;
  const uint8_t* const trailer = bytes + kHeaderSize + code.dataLength;
  if (trailer[0] != 0xFF || trailer[1] != 0x00 || trailer[2] != 0x00) return std::nullopt;
  code.execAddress = readBe16(trailer + 3);
  return code;
}

}  // namespace fbasic
}  // namespace d88fs
