/*
 * Turns the raw bytes of a directory entry into an Entry and tells whether its name could be one.
 * The survey of a disk uses the test to reject foreign directories; the volume uses the decoding
 * to list files.
 */
#include "fs/n88/n88_entry.h"

#include <string>

#include "fs/two_d.h"

namespace d88fs {
namespace n88 {

bool hasPrintableName(const uint8_t* entry) {
  // One run covers both fields because the extension directly follows the name.
  return isPrintableField(entry + kNameOffset, kNameSize + kExtensionSize);
}

Entry decodeEntry(const uint8_t* entry) {
  Entry decoded = namedEntry(entry + kNameOffset, kNameSize, entry + kExtensionOffset,
                             kExtensionSize, 10, CharacterSet::kPc8801);
  const uint8_t attribute = entry[kAttributeOffset];
  decoded.attributes = attribute;
  // The BASIC bit wins over the binary one: 0x81 gives P, and textForm below follows the same
  // order.
  decoded.letters = (attribute & kAttributeBasic)    ? "P"
                    : (attribute & kAttributeBinary) ? "B"
                                                     : "T";
  if (attribute & kAttributeVerify) decoded.letters += "W";
  if (attribute & kAttributeProtected) decoded.letters += "R";
  for (const char letter : decoded.letters) {
    if (!decoded.listedLetters.empty()) decoded.listedLetters += ' ';
    decoded.listedLetters += letter;
  }
  decoded.textForm = (attribute & kAttributeBasic)    ? TextForm::tokenized(BasicDialect::kN88Basic)
                     : (attribute & kAttributeBinary) ? TextForm::none()
                                                      : TextForm::ascii();
  decoded.startCluster = entry[kClusterOffset];
  decoded.fields = {{"cluster", IntegerValue{decoded.startCluster}}};
  return decoded;
}

}  // namespace n88
}  // namespace d88fs
