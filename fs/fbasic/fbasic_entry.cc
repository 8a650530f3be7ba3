/*
 * Turns the raw bytes of one directory entry into an Entry. The volume's survey uses the name
 * check to refuse a disk, and its listing then decodes the entries that are live. Nothing here
 * follows the FAT, so size and length are left at their defaults.
 */
#include "fs/fbasic/fbasic_entry.h"

#include "fs/two_d.h"

namespace d88fs {
namespace fbasic {

bool hasPrintableName(const uint8_t* entry) {
  return isPrintableField(entry + kNameOffset, kNameSize);
}

bool isAscii(const uint8_t* entry) { return entry[kAsciiOffset] == kAsciiFile; }

Entry decodeEntry(const uint8_t* entry) {
  Entry decoded =
      namedEntry(entry + kNameOffset, kNameSize, nullptr, 0, 8, CharacterSet::kFm7);
  const uint8_t type = entry[kTypeOffset];
  const bool ascii = isAscii(entry);
  decoded.attributes = type;
  // The ASCII flag outranks the type: type 01 with 0xFF at byte 12 gives T, not S.
  if (ascii) {
    decoded.letters = "T";
  } else if (type == kTypeBasic) {
    decoded.letters = "P";
  } else if (type == kTypeData) {
    // D would say a directory on the other disks' listings.
    decoded.letters = "S";
  } else if (type == kTypeMachineCode) {
    decoded.letters = "B";
  }
  decoded.listedLetters = decoded.letters;
  decoded.textForm = ascii ? TextForm::ascii() : TextForm::none();
  decoded.startCluster = entry[kClusterOffset];
  // Keep cluster last: the volume inserts the machine-code fields just before the final one.
  decoded.fields = {
      {"type", IntegerValue{type}},
      {"ascii", FlagValue{ascii}},
      {"cluster", IntegerValue{decoded.startCluster}},
  };
  return decoded;
}

}  // namespace fbasic
}  // namespace d88fs
