// One 16-byte entry of an N88-BASIC directory (the PC-8801's disk BASIC):
// name (6 bytes, space-padded) at 0, extension (3) at 6, attribute at 9,
// first cluster at 10, 0xFF in the rest.
#ifndef FS_N88_N88_ENTRY_H_
#define FS_N88_N88_ENTRY_H_

#include <cstdint>

#include "d88fs/entry.h"

namespace d88fs {
namespace n88 {

constexpr int32_t kEntrySize = 16;
constexpr int kNameOffset = 0;
constexpr int kNameSize = 6;
constexpr int kExtensionOffset = 6;
constexpr int kExtensionSize = 3;
constexpr int kAttributeOffset = 9;
constexpr int kClusterOffset = 10;

constexpr uint8_t kEndOfDirectory = 0xFF;
constexpr uint8_t kDeletedEntry = 0x00;

// Attribute bits: tokenized BASIC; else binary; else ASCII. Write protection
// and verify go with any of them.
constexpr uint8_t kAttributeBasic = 0x80;
constexpr uint8_t kAttributeBinary = 0x01;
constexpr uint8_t kAttributeProtected = 0x10;
constexpr uint8_t kAttributeVerify = 0x40;

// Whether the name and extension of `entry` (16 bytes) hold no byte below
// 0x20 and none equal to 0x7F.
bool hasPrintableName(const uint8_t* entry);

// Decodes the 16 bytes at `entry`: the name (name and extension trimmed of
// their trailing spaces, joined with a dot where the extension is not
// blank), a file, the letters P (tokenized BASIC), B (binary) or T (ASCII),
// then W (verify) and R (write-protected), listed with a space between, no
// time, the field cluster. Its size and length are the volume's to set.
Entry decodeEntry(const uint8_t* entry);

}  // namespace n88
}  // namespace d88fs

#endif  // FS_N88_N88_ENTRY_H_
