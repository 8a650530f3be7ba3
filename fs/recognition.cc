/*
 * Names the system a disk belongs to from a few telltale records of the image selected in the
 * source. recognisedSystem runs the probes in a fixed order and the first match wins, so a disk
 * that fits two probes gets the earlier name. A record that is not delivered whole makes its probe
 * fail.
 */
#include "d88fs/recognition.h"

#include <cstdint>
#include <cstring>

#include "fs/two_d.h"

namespace d88fs {

namespace {

constexpr int32_t kEntrySize = 32;

// Record `record` of slot `slot` (of the cylinder and head the slot names),
// 256 bytes; false unless it is delivered whole.
bool read256(d88::DiskSource& source, int32_t slot, int32_t record, uint8_t* bytes) {
  return source.readSector(slot, record, kTwoDSizeCode, bytes,
                           kTwoDRecordSize) == kTwoDRecordSize;
}

bool isHuBasic(d88::DiskSource& source) {
  uint8_t fat[kTwoDRecordSize];
  return read256(source, 0, 15, fat) && fat[0] == 0x01 && fat[1] == 0x8F;
}

bool isN88Basic(d88::DiskSource& source) {
  uint8_t fat[kTwoDRecordSize];
  uint8_t copy[kTwoDRecordSize];
  // All three FAT copies must be readable, but only the first one's contents count; 74 and 75 are
  // the clusters of slot 37.
  return read256(source, 37, 14, fat) && read256(source, 37, 15, copy) &&
         read256(source, 37, 16, copy) && fat[74] == 0xFE && fat[75] == 0xFE;
}

bool isFBasic(d88::DiskSource& source) {
  uint8_t id[kTwoDRecordSize];
  return read256(source, 0, 3, id) && std::memcmp(id, "S  ", 3) == 0;
}

bool isMz(d88::DiskSource& source) {
  uint8_t boot[kTwoDRecordSize];
  if (!read256(source, 1, 1, boot)) return false;
  // Every byte of an MZ disk is stored inverted.
  if ((boot[0] ^ 0xFF) != 0x01) return false;
  for (int i = 1; i <= 17; ++i) {
    // The first inverted 0x0D decides: at byte 1 the text before it is empty and the probe fails,
    // at bytes 2 to 17 it passes.
    if ((boot[i] ^ 0xFF) == 0x0D) return i > 1;
  }
  return false;
}

bool isX1CpM(d88::DiskSource& source) {
  uint8_t directory[kTwoDRecordSize];
  if (!read256(source, 4, 1, directory)) return false;
  bool any = false;
  for (int32_t k = 0; k < kTwoDRecordSize / kEntrySize; ++k) {
    const uint8_t* const entry = directory + k * kEntrySize;
    if (entry[0] == 0xE5) continue;
    if (entry[0] > 0x0F) return false;
    for (int i = 1; i <= 11; ++i) {
      // CP/M keeps file attributes in the top bits of name bytes, so they are masked off before
      // the test.
      const uint8_t c = entry[i] & 0x7F;
      if (c < 0x20 || c > 0x7E) return false;
    }
    any = true;
  }
  // A directory of nothing but 0xE5 entries is no evidence and does not match.
  return any;
}

bool isBootProgram(d88::DiskSource& source) {
  uint8_t entry[kTwoDRecordSize];
  return read256(source, 0, 1, entry) && entry[0] == 0x01 &&
         std::memcmp(entry + 0x0E, "Sys", 3) == 0 && (entry[0x12] | entry[0x13]) != 0;
}

}  // namespace

std::string recognisedSystem(d88::DiskSource& source) {
  if (isHuBasic(source)) return "Hu-BASIC";
  if (isN88Basic(source)) return "N88-BASIC";
  if (isFBasic(source)) return "F-BASIC";
  if (isMz(source)) return "MZ";
  if (isX1CpM(source)) return "CP/M";
  if (isBootProgram(source)) return "boot program";
  return "";
}

}  // namespace d88fs
