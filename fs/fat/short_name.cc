/*
 * Turns host file names into 8.3 names in two steps: first a "STEM.EXT" string, then its 11 padded
 * bytes. fitShortName() and shortenName() share nameBytes(), which the first runs strictly,
 * refusing the name at a byte that may not stand, and the second leniently, dropping such bytes.
 * storedName() checks nothing and cuts what is too long, so it relies on being given a result of
 * one of the two.
 */
#include "fs/fat/short_name.h"

#include <cstring>

namespace d88fs {
namespace fat {

namespace {

bool isLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

bool isNameByte(uint8_t b) {
  if (b >= 0x80) return true;
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) return true;
  // strchr() also finds the string's terminator, so 0 has to be ruled out first.
  return b != 0 && std::strchr("!#$%&'()-@^_`{}~", static_cast<char>(b)) != nullptr;
}

uint8_t upper(uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 32) : b; }

// The bytes of `part` that a name may hold, upper-cased, the second byte of
// a double-byte character kept as it is; false (with `keepAll`) at the
// first byte that may not stand, or a lead byte without its second.
bool nameBytes(const std::string& part, bool keepAll, std::string* bytes) {
  bytes->clear();
  for (size_t i = 0; i < part.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(part[i]);
    if (isLeadByte(b)) {
      if (i + 1 >= part.size() || static_cast<uint8_t>(part[i + 1]) < 0x40) {
        if (keepAll) return false;
        continue;
      }
      bytes->push_back(part[i]);
      bytes->push_back(part[++i]);
    } else if (isNameByte(b)) {
      bytes->push_back(static_cast<char>(upper(b)));
    } else if (keepAll) {
      return false;
    }
  }
  return true;
}

// The first `most` bytes of `bytes` or fewer, never half a double-byte
// character.
std::string cut(const std::string& bytes, size_t most) {
  // For the bytes 41 83 41 83 42 83 43 and `most` 6, end goes 1, 3, 5 and stops, as the next pair
  // would reach 7.
  size_t end = 0;
  while (end < bytes.size()) {
    const size_t step = isLeadByte(static_cast<uint8_t>(bytes[end])) ? 2 : 1;
    if (end + step > most) break;
    end += step;
  }
  return bytes.substr(0, end);
}

// Takes the stem alone, already upper-cased, so an extension does not free the name: "con.txt" is
// refused too.
bool isDeviceName(const std::string& stem) {
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char* device : kDevices) {
    if (stem == device) return true;
  }
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

std::string joined(const std::string& stem, const std::string& extension) {
  return extension.empty() ? stem : stem + "." + extension;
}

}  // namespace

bool fitShortName(const std::string& host, std::string* name) {
  // Splitting at the first dot leaves a second one in the extension, where nameBytes() refuses it.
  // A dot is 0x2E, below 0x40, so it is never the second byte of a character.
  const size_t dot = host.find('.');
  const std::string stemPart = host.substr(0, dot);
  const std::string extensionPart = dot == std::string::npos ? "" : host.substr(dot + 1);
  std::string stem, extension;
  if (!nameBytes(stemPart, true, &stem) || !nameBytes(extensionPart, true, &extension)) {
    return false;
  }
  if (stem.empty() || stem.size() > 8 || extension.size() > 3 || isDeviceName(stem)) return false;
  if (dot != std::string::npos && extension.empty()) return false;
  *name = joined(stem, extension);
  return true;
}

bool shortenName(const std::string& host, const std::function<bool(const std::string&)>& taken,
                 std::string* name) {
  const size_t dot = host.rfind('.');
  // A dot in front starts no extension: ".profile" is all stem and becomes "PROFIL~1".
  const bool hasExtension = dot != std::string::npos && dot != 0;
  std::string stem, extension;
  nameBytes(hasExtension ? host.substr(0, dot) : host, false, &stem);
  if (hasExtension) nameBytes(host.substr(dot + 1), false, &extension);
  extension = cut(extension, 3);
  if (stem.empty()) stem = "_";
  // Six bytes and "~N" fill the stem's 8. The tilde also keeps the result from being a device
  // name: "con" gives "CON~1".
  for (char n = '1'; n <= '9'; ++n) {
    const std::string candidate = joined(cut(stem, 6) + "~" + n, extension);
    if (!taken(candidate)) {
      *name = candidate;
      return true;
    }
  }
  return false;
}

StoredName storedName(const std::string& name) {
  StoredName stored;
  stored.fill(' ');
  const size_t dot = name.find('.');
  const std::string stem = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  std::memcpy(stored.data(), stem.data(), stem.size() < 8 ? stem.size() : 8);
  std::memcpy(stored.data() + 8, extension.data(), extension.size() < 3 ? extension.size() : 3);
  if (stored[0] == 0xE5) stored[0] = 0x05;
  return stored;
}

}  // namespace fat
}  // namespace d88fs
