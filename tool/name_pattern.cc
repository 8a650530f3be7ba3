#include "tool/name_pattern.h"

#include <vector>

#include "tool/encoding.h"

namespace d88unpack {

namespace {

// The text split into characters.
std::vector<std::string> characters(const std::string& text, bool utf8) {
  std::vector<std::string> result;
  for (size_t at = 0; at < text.size();) {
    const size_t size = utf8 ? utf8CharacterLength(text, at) : shiftJisCharacterLength(text, at);
    result.push_back(text.substr(at, size));
    at += size;
  }
  return result;
}

char foldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameCharacter(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  if (a.size() == 1) return foldAscii(a[0]) == foldAscii(b[0]);
  return a == b;
}

}  // namespace

bool matchesNamePattern(const std::string& pattern, const std::string& name, bool utf8) {
  const std::vector<std::string> p = characters(pattern, utf8);
  const std::vector<std::string> n = characters(name, utf8);
  // Greedy matching with one remembered star: on a mismatch, the last '*'
  // takes one more character of the name. Linear in the name for each star.
  size_t pi = 0;
  size_t ni = 0;
  size_t starAt = p.size();
  size_t starName = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == "*") {
      starAt = pi++;
      starName = ni;
    } else if (pi < p.size() && ((p[pi] == "?" && n[ni] != "/") || sameCharacter(p[pi], n[ni]))) {
      ++pi;
      ++ni;
    } else if (starAt < p.size() && n[starName] != "/") {
      // No star reaches across a "/": the pattern's own "/" must meet it.
      pi = starAt + 1;
      ni = ++starName;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == "*") ++pi;
  return pi == p.size();
}

}  // namespace d88unpack
