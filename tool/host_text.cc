/*
 * Converts a host text to a machine's line ends in one pass over its bytes.
 */
#include "tool/host_text.h"

#include <cstring>

namespace d88unpack {

std::vector<uint8_t> machineText(const std::vector<uint8_t>& text, const char* lineEnd) {
  const size_t endSize = std::strlen(lineEnd);
  std::vector<uint8_t> converted;
  converted.reserve(text.size() + text.size() / 16 + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR counts only with an LF right after it; a lone CR, even as the last byte, is copied
    // unchanged.
    const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    if (text[i] == '\n' || crlf) {
      converted.insert(converted.end(), lineEnd, lineEnd + endSize);
      i += crlf ? 1 : 0;
    } else {
      converted.push_back(text[i]);
    }
  }
  if (converted.empty() || converted.back() != 0x1A) converted.push_back(0x1A);
  return converted;
}

}  // namespace d88unpack
