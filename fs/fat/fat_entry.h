// One 32-byte entry of a FAT directory, and the entries of a directory.
//
// Layout: name (8 bytes, space-padded) at 0, extension (3) at 8, attributes at
// 11, time at 22 (hour in bits 15-11, minute 10-5, seconds / 2 in 4-0), date
// at 24 (years since 1980 in bits 15-9, month 8-5, day 4-0), start cluster at
// 26, size at 28 (signed 32-bit). A first name byte of 0xE5 marks a deleted
// entry, 0x00 the end of the directory.
#ifndef FS_FAT_FAT_ENTRY_H_
#define FS_FAT_FAT_ENTRY_H_

#include <cstdint>
#include <vector>

#include "d88fs/entry.h"
#include "d88fs/volume.h"

namespace d88fs {
namespace fat {

constexpr int32_t kDirectoryEntrySize = 32;

// Field offsets within an entry.
constexpr int kEntryNameOffset = 0;
constexpr int kEntryNameSize = 8;
constexpr int kEntryExtensionOffset = 8;
constexpr int kEntryExtensionSize = 3;
constexpr int kEntryAttributesOffset = 11;
constexpr int kEntryTimeOffset = 22;
constexpr int kEntryDateOffset = 24;
constexpr int kEntryStartClusterOffset = 26;
constexpr int kEntrySizeOffset = 28;

constexpr uint8_t kDeletedEntry = 0xE5;
constexpr uint8_t kEndOfDirectory = 0x00;

// Long-name entries (VFAT) carry these four bits and no other.
constexpr uint8_t kAttributeLongName = 0x0F;

// Byte 12 of an entry, as later systems write it: the name's (bit 3) and the
// extension's (bit 4) ASCII letters are lower case.
constexpr int kEntryCaseOffset = 12;
constexpr uint8_t kLowerCaseName = 0x08;
constexpr uint8_t kLowerCaseExtension = 0x10;

constexpr uint8_t kAttributeArchive = 0x20;
constexpr uint8_t kAttributeDirectory = 0x10;
constexpr uint8_t kAttributeVolumeLabel = 0x08;
constexpr uint8_t kAttributeSystem = 0x04;
constexpr uint8_t kAttributeHidden = 0x02;
constexpr uint8_t kAttributeReadOnly = 0x01;

// Decodes the 32 bytes at `entry`:
// - name: the 8.3 name, the name bytes up to the first space, a dot when the
//   extension's first byte is not a space, the extension bytes up to the
//   first space. Bytes are kept as they are (Shift_JIS names stay
//   Shift_JIS); the name ends at a zero byte, as the C string it is printed
//   and opened as. stem and extension: the two parts, so cut;
// - kind: a label when the volume-label bit is set, else a directory when
//   the directory bit is, else a file;
// - letters "ADVSHR" for the bits 0x20 to 0x01, listed as "A D V S H R": each
//   letter followed by a space, but R;
// - time from the date and time fields, as stored (year 1980 to 2107, any
//   month, day, hour, minute; seconds 0 to 62);
// - size, startCluster, attributes; the field "cluster".
Entry decodeDirectoryEntry(const uint8_t* entry);

// How a volume's entries are read beyond the 8.3 name: the marks that later
// systems add, which the oldest disks do not know.
struct LaterMarks {
  // Long-name entries are never entries of their own: when intact they give
  // the next entry its longName (long_name.h).
  bool longNames = false;
  // The lower-case flags of byte 12 give an entry its casedName: the ASCII
  // letters A to Z of its name or extension in lower case, never the bytes
  // of a Shift_JIS double-byte character.
  bool caseFlags = false;
};

// Appends to *entries the entries in use among the `count` 32-byte entries at
// `bytes`: an entry whose first byte is 0x00 ends the directory, deleted
// entries are left out; `marks` says what else is read.
void decodeDirectory(const uint8_t* bytes, int32_t count, const LaterMarks& marks,
                     std::vector<Entry>* entries);

// Volume::entries for a FAT volume: the root directory (`rootCount` entries
// at `root`) for a null `directory`, else the directory's chain as
// `volume` gives it. False when that chain is broken.
bool volumeEntries(const Volume& volume, const uint8_t* root, int32_t rootCount,
                   const Entry* directory, const LaterMarks& marks,
                   std::vector<Entry>* entries);

}  // namespace fat
}  // namespace d88fs

#endif  // FS_FAT_FAT_ENTRY_H_
