#include "fs/n88/n88_entry.h"

#include <string>

namespace d88fs {
namespace n88 {

namespace {

std::string trimmed(const uint8_t* bytes, int size) {
  std::string text;
  for (int i = 0; i < size && bytes[i] != 0; ++i) text.push_back(static_cast<char>(bytes[i]));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

bool hasPrintableName(const uint8_t* entry) {
  for (int i = kNameOffset; i < kExtensionOffset + kExtensionSize; ++i) {
    if (entry[i] < 0x20 || entry[i] == 0x7F) return false;
  }
  return true;
}

Entry decodeEntry(const uint8_t* entry) {
  Entry decoded;
  decoded.stem = trimmed(entry + kNameOffset, kNameSize);
  decoded.extension = trimmed(entry + kExtensionOffset, kExtensionSize);
  decoded.name = decoded.stem;
  if (!decoded.extension.empty()) decoded.name += "." + decoded.extension;
  decoded.singleByteName = true;
  decoded.nameColumns = 10;
  const uint8_t attribute = entry[kAttributeOffset];
  decoded.attributes = attribute;
  decoded.letters = (attribute & kAttributeBasic)    ? "P"
                    : (attribute & kAttributeBinary) ? "B"
                                                     : "T";
  if (attribute & kAttributeVerify) decoded.letters += "W";
  if (attribute & kAttributeProtected) decoded.letters += "R";
  for (const char letter : decoded.letters) {
    if (!decoded.listedLetters.empty()) decoded.listedLetters += ' ';
    decoded.listedLetters += letter;
  }
  decoded.startCluster = entry[kClusterOffset];
  decoded.fields = {{"cluster", std::to_string(decoded.startCluster)}};
  return decoded;
}

}  // namespace n88
}  // namespace d88fs
