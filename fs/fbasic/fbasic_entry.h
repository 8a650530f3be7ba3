// One 32-byte entry of an F-BASIC directory (the FM-7's disk BASIC): name
// (8 bytes, space-padded) at 0, the type at 11 (00 a BASIC program, 01 a
// data file, 02 machine code), 0xFF at 12 for a file stored as ASCII text
// (00 binary), the first cluster at 14. Bytes 8 to 10, 13 and 15 hold 00;
// 16 to 31 are unused (00 on some disks, 0xFF on others) and not read.
#ifndef FS_FBASIC_FBASIC_ENTRY_H_
#define FS_FBASIC_FBASIC_ENTRY_H_

#include <cstdint>

#include "d88fs/entry.h"

namespace d88fs {
namespace fbasic {

constexpr int32_t kEntrySize = 32;
constexpr int kNameOffset = 0;
constexpr int kNameSize = 8;
constexpr int kTypeOffset = 11;
constexpr int kAsciiOffset = 12;
constexpr int kClusterOffset = 14;

constexpr uint8_t kEndOfDirectory = 0xFF;
constexpr uint8_t kDeletedEntry = 0x00;

constexpr uint8_t kTypeBasic = 0x00;
constexpr uint8_t kTypeData = 0x01;
constexpr uint8_t kTypeMachineCode = 0x02;
constexpr uint8_t kAsciiFile = 0xFF;

// Whether the name of `entry` (32 bytes) holds no byte below 0x20 and none
// equal to 0x7F.
bool hasPrintableName(const uint8_t* entry);

// Whether `entry` (32 bytes) is of a file stored as ASCII text.
bool isAscii(const uint8_t* entry);

// Decodes the 32 bytes at `entry`: the name (trimmed of its trailing
// spaces, no extension), a file of the FM-7's character set listed in 8
// columns, no time; the letter T for an ASCII file, otherwise by the type P
// (tokenized BASIC), S (data) or B (machine code), none for another type;
// ASCII files as text, everything else as bytes (no token table of F-BASIC
// is here); the fields "type", "ascii" and "cluster". The attributes are
// the type byte. Its size, length and the machine code's fields are the
// volume's to set.
Entry decodeEntry(const uint8_t* entry);

}  // namespace fbasic
}  // namespace d88fs

#endif  // FS_FBASIC_FBASIC_ENTRY_H_
