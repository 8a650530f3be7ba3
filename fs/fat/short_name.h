// The 8.3 names of a FAT directory entry, made from host file names.
//
// A name is up to 8 bytes, a dot and up to 3 bytes of extension, stored
// space-padded in 11 bytes. The bytes it may hold: A to Z, 0 to 9, the marks
// ! # $ % & ' ( ) - @ ^ _ ` { } ~, and bytes from 0x80 (Shift_JIS, whose
// second byte of a double-byte character may be any byte from 0x40). Lower-
// case ASCII letters are stored upper-cased (FAT has one case); CON, PRN,
// AUX, NUL, COM1 to COM9 and LPT1 to LPT9 are the devices' and never a
// file's. A first byte 0xE5 is stored as 0x05, since 0xE5 marks a deleted
// entry.
#ifndef FS_FAT_SHORT_NAME_H_
#define FS_FAT_SHORT_NAME_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace d88fs {
namespace fat {

using StoredName = std::array<uint8_t, 11>;

// The name `host` as it is stored, upper-cased, in *name ("NAME.EXT", no
// dot without an extension); false when it does not fit as it stands.
bool fitShortName(const std::string& host, std::string* name);

// The system's short form of `host`: the bytes it may hold of its stem
// (before its last dot) upper-cased, up to 6 of them and "~N", and of its
// extension up to 3, with the first N from 1 to 9 whose name `taken` does
// not refuse. False when every N is taken.
bool shortenName(const std::string& host, const std::function<bool(const std::string&)>& taken,
                 std::string* name);

// The 11 stored bytes of `name` (as fitShortName() or shortenName() give
// it).
StoredName storedName(const std::string& name);

}  // namespace fat
}  // namespace d88fs

#endif  // FS_FAT_SHORT_NAME_H_
