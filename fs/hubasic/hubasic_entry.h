// One 32-byte entry of a Hu-BASIC directory (the X1's disk BASIC).
//
// Layout: mode at 0x00, name (13 bytes, space-padded) at 0x01, extension (3)
// at 0x0E, password at 0x11 (0x20: none), size (16 bits, exact) at 0x12,
// load address at 0x14, execution address at 0x16, date and time in BCD at
// 0x18 (year, month in the high nibble with the weekday in the low one,
// day, hour, minute), start cluster (16 bits) at 0x1E. A first byte of 0xFF
// ends the directory, 0x00 marks a deleted entry. The boot entry, in slot 0
// record 1, has the same layout with a start record in place of a cluster.
#ifndef FS_HUBASIC_HUBASIC_ENTRY_H_
#define FS_HUBASIC_HUBASIC_ENTRY_H_

#include <cstdint>
#include <optional>

#include "d88fs/entry.h"

namespace d88fs {
namespace hubasic {

constexpr int32_t kEntrySize = 32;
constexpr int kModeOffset = 0x00;
constexpr int kNameOffset = 0x01;
constexpr int kNameSize = 13;
constexpr int kExtensionOffset = 0x0E;
constexpr int kExtensionSize = 3;
constexpr int kPasswordOffset = 0x11;
constexpr int kSizeOffset = 0x12;
constexpr int kLoadAddressOffset = 0x14;
constexpr int kExecAddressOffset = 0x16;
constexpr int kDateOffset = 0x18;
constexpr int kStartOffset = 0x1E;

constexpr uint8_t kEndOfDirectory = 0xFF;
constexpr uint8_t kDeletedEntry = 0x00;
constexpr uint8_t kNoPassword = 0x20;

// Mode bits.
constexpr uint8_t kModeBinary = 0x01;
constexpr uint8_t kModeBasic = 0x02;
constexpr uint8_t kModeAscii = 0x04;
constexpr uint8_t kModeHidden = 0x10;
constexpr uint8_t kModeVerify = 0x20;
constexpr uint8_t kModeReadOnly = 0x40;
constexpr uint8_t kModeDirectory = 0x80;

// The stored date and time of `bcd` (5 bytes): the year 19yy for yy from
// 80, else 20yy, the month the high nibble (1 to C), the weekday ignored,
// seconds 0. Nothing when a BCD digit is no decimal digit, or the date is
// no calendar date, or the time no time of day.
std::optional<StoredTime> decodeDate(const uint8_t* bcd);

// Whether the name and extension of `entry` (32 bytes) hold no byte below
// 0x20 and none equal to 0x7F.
bool hasPrintableName(const uint8_t* entry);

// Decodes the 32 bytes at `entry`: the name (name and extension trimmed of
// their trailing spaces, joined with a dot where the extension is not blank;
// ending at a zero byte), a directory where the mode says so and a file
// otherwise, the letters B (binary), P (tokenized BASIC), T (ASCII text), D
// (directory), H (hidden), W (verify), R (read-only) listed with a space
// between, the date, the size field as `size` (and as `length`, which the
// volume sets for files), and the fields loadAddress, execAddress, password,
// boot and cluster. `boot` marks the boot entry, whose start is a record.
Entry decodeEntry(const uint8_t* entry, bool boot);

}  // namespace hubasic
}  // namespace d88fs

#endif  // FS_HUBASIC_HUBASIC_ENTRY_H_
