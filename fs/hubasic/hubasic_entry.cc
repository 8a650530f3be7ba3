/*
 * Decodes a raw Hu-BASIC directory entry into the common `Entry`. `decodeEntry` reads the fields
 * at fixed offsets and leaves the date to `decodeDate`, whose failure costs the entry only its
 * time. `hasPrintableName` is a separate test that `decodeEntry` does not make, and the survey of
 * a disk uses it to turn down a directory.
 */
#include "fs/hubasic/hubasic_entry.h"

#include <string>

#include "d88/d88_format.h"
#include "fs/two_d.h"

namespace d88fs {
namespace hubasic {

namespace {

// The value of a BCD byte, or -1 when a nibble is no decimal digit.
int bcd(uint8_t byte) {
  const int high = byte >> 4;
  const int low = byte & 0x0F;
  return high > 9 || low > 9 ? -1 : high * 10 + low;
}

}  // namespace

// The bytes 85 C2 24 13 05 give 24 December 1985, 13:05; the 2 in C2 is the weekday.
std::optional<StoredTime> decodeDate(const uint8_t* date) {
  const int year = bcd(date[0]);
  // The month is one nibble: 1 to 9, and A to C for October to December.
  const int month = date[1] >> 4;
  const int day = bcd(date[2]);
  const int hour = bcd(date[3]);
  const int minute = bcd(date[4]);
  // The lower bounds also catch the -1 that `bcd` returns for a bad digit.
  if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59) {
    return std::nullopt;
  }
  StoredTime time;
  time.year = year >= 80 ? 1900 + year : 2000 + year;
  // The day's upper limit needs the full year, for 29 February.
  if (day > daysInMonth(time.year, month)) return std::nullopt;
  time.month = month;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  return time;
}

bool hasPrintableName(const uint8_t* entry) {
  // One run covers both fields, as the extension starts where the name ends: 0x01 + 13 = 0x0E.
  return isPrintableField(entry + kNameOffset, kNameSize + kExtensionSize);
}

Entry decodeEntry(const uint8_t* entry, bool boot) {
  Entry decoded = namedEntry(entry + kNameOffset, kNameSize, entry + kExtensionOffset,
                             kExtensionSize, 17, CharacterSet::kX1);
  const uint8_t mode = entry[kModeOffset];
  decoded.attributes = mode;
  decoded.kind = (mode & kModeDirectory) ? EntryKind::kDirectory : EntryKind::kFile;
  const struct {
    uint8_t bit;
    char letter;
  } letters[] = {
      {kModeBinary, 'B'}, {kModeBasic, 'P'},  {kModeAscii, 'T'},    {kModeDirectory, 'D'},
      {kModeHidden, 'H'}, {kModeVerify, 'W'}, {kModeReadOnly, 'R'},
  };
  // Letters come out in table order, not bit order: mode 0x41 gives "BR", listed as "B R".
  for (const auto& attribute : letters) {
    if (!(mode & attribute.bit)) continue;
    if (!decoded.letters.empty()) decoded.listedLetters += ' ';
    decoded.letters += attribute.letter;
    decoded.listedLetters += attribute.letter;
  }
  decoded.time = decodeDate(entry + kDateOffset);
  decoded.size = d88::readLe16(entry + kSizeOffset);
  // Directories keep this value; `HuBasicVolume::entries` replaces it for files with the bytes
  // found.
  decoded.length = decoded.size;
  decoded.startCluster = d88::readLe16(entry + kStartOffset);
  decoded.bootProgram = boot;
  if (!boot && decoded.kind == EntryKind::kFile) {
    // The BASIC bit wins when the ASCII bit is set as well.
    decoded.textForm = (mode & kModeBasic)   ? TextForm::tokenized(BasicDialect::kHuBasic)
                       : (mode & kModeAscii) ? TextForm::ascii()
                                             : TextForm::none();
  }
  decoded.fields = {
      {"loadAddress", AddressValue{d88::readLe16(entry + kLoadAddressOffset)}},
      {"execAddress", AddressValue{d88::readLe16(entry + kExecAddressOffset)}},
      {"password", FlagValue{entry[kPasswordOffset] != kNoPassword}},
      {"boot", FlagValue{boot}},
      {"cluster", IntegerValue{decoded.startCluster}},
  };
  return decoded;
}

}  // namespace hubasic
}  // namespace d88fs
