/*
 * Appends pieces of a listed line to a caller's string. The two functions that scan a body copy
 * its bytes unchanged and return the index just after them, which never passes size, so a caller
 * can go on decoding from there.
 */
#include "fs/basic/line_pieces.h"

#include <cstdio>

namespace d88fs {
namespace basic {

namespace {

constexpr uint8_t kQuote = 0x22;
constexpr uint8_t kColon = 0x3A;

}  // namespace

void appendUnknown(uint8_t code, std::string* text) {
  char piece[8];
  std::snprintf(piece, sizeof piece, "{%02X}", code);
  *text += piece;
}

void appendKeyword(Dialect dialect, uint16_t code, std::string* text) {
  if (const char* word = keyword(dialect, code)) {
    *text += word;
    return;
  }
  char piece[12];
  if (code > 0xFF) {
    std::snprintf(piece, sizeof piece, "{%02X %02X}", code >> 8, code & 0xFF);
  } else {
    std::snprintf(piece, sizeof piece, "{%02X}", code);
  }
  *text += piece;
}

size_t appendString(const uint8_t* body, size_t size, size_t at, std::string* text) {
  size_t end = at + 1;
  while (end < size && body[end] != kQuote) ++end;
  // Takes the closing quote too; an unclosed string already ends at size.
  if (end < size) ++end;
  text->append(reinterpret_cast<const char*>(body + at), end - at);
  return end;
}

size_t appendData(const uint8_t* body, size_t size, size_t at, std::string* text) {
  size_t end = at;
  bool quoted = false;
  while (end < size && (quoted || body[end] != kColon)) {
    // A colon ends the items only while quoted is false: in "A:B",C:PRINT the copy stops at the
    // second colon.
    if (body[end] == kQuote) quoted = !quoted;
    ++end;
  }
  text->append(reinterpret_cast<const char*>(body + at), end - at);
  return end;
}

void appendLineNumber(uint16_t number, std::string* text) {
  *text += std::to_string(number);
  *text += ' ';
}

}  // namespace basic
}  // namespace d88fs
