/*
 * Turns a tokenized program into listing text. huBasicProgram steps from line to line by the
 * stored lengths, checks each against the bytes left, and hands the body to appendHuBasicBody,
 * which picks a form for each code by its value. Damage to the line structure ends the walk with
 * broken set and the text so far kept; an unknown code inside a body is written in braces and
 * decoding goes on.
 */
#include "fs/basic/hubasic_program.h"

#include "d88/d88_format.h"
#include "fs/basic/keywords.h"
#include "fs/basic/line_pieces.h"
#include "fs/basic/numbers.h"

namespace d88fs {
namespace basic {

namespace {

constexpr uint8_t kQuote = 0x22;
constexpr uint8_t kColon = 0x3A;
constexpr uint8_t kApostrophe = 0x27;
constexpr uint8_t kData = 0x94;
constexpr uint8_t kRem = 0x97;
// A line: its length (2 bytes, counting itself), its number (2), the body
// and 0x00.
constexpr size_t kLineHeader = 4;
constexpr size_t kShortestLine = kLineHeader + 1;

// The bytes that follow a constant's code; 0 for no constant.
size_t constantLength(uint8_t code) {
  switch (code) {
    case 0x0B:  // line number
    case 0x0D:  // octal
    case 0x0E:  // binary
    case 0x0F:  // hexadecimal
    case 0x11:  // hexadecimal in the "$" form
    case 0x12:  // integer
      return 2;
    case 0x15:  // single
      return 5;
    case 0x18:  // double
      return 8;
    default:
      return 0;
  }
}

// Reads as many bytes at value as constantLength gives for the code, so the caller has to check
// that they are there. The two switches must agree: a code added only to constantLength would fall
// to the default here and be read as a double.
void appendConstant(uint8_t code, const uint8_t* value, std::string* text) {
  const uint16_t word = d88::readLe16(value);
  switch (code) {
    case 0x0B:
      *text += std::to_string(word);
      break;
    case 0x0D:
      *text += "&O" + inRadix(word, 8);
      break;
    case 0x0E:
      *text += "&B" + inRadix(word, 2);
      break;
    case 0x0F:
      *text += "&H" + inRadix(word, 16);
      break;
    case 0x11:
      *text += "$" + inRadix(word, 16);
      break;
    // The word is signed here: 0xFFFF is listed as -1, where a line number (0x0B) with the same
    // bytes gives 65535.
    case 0x12:
      *text += std::to_string(static_cast<int16_t>(word));
      break;
    case 0x15:
      *text += decimalText(exponentFirstFloat(value, 4), 7, 'E');
      break;
    default:  // 0x18
      *text += decimalText(exponentFirstFloat(value, 7), 16, 'D');
      break;
  }
}

}  // namespace

void appendHuBasicBody(const uint8_t* body, size_t size, std::string* text) {
  size_t at = 0;
  while (at < size) {
    const uint8_t code = body[at];
    // The order of the tests matters. Strings, comments and DATA are copied as stored, so they
    // have to be caught before their bytes could be taken for tokens; REM and DATA would otherwise
    // match the general keyword range below.
    if (code == kQuote) {
      at = appendString(body, size, at, text);
    } else if (code == kColon && at + 1 < size && body[at + 1] == kApostrophe) {
      // A comment is stored after a colon that the listing does not show.
      text->append(reinterpret_cast<const char*>(body + at + 1), size - at - 1);
      return;
    } else if (code == kRem) {
      appendKeyword(Dialect::kHuBasic, code, text);
      text->append(reinterpret_cast<const char*>(body + at + 1), size - at - 1);
      return;
    } else if (code == kData) {
      appendKeyword(Dialect::kHuBasic, code, text);
      at = appendData(body, size, at + 1, text);
    } else if (code >= 0x01 && code <= 0x0A) {
      *text += static_cast<char>('0' + code - 1);
      ++at;
    } else if (constantLength(code) != 0 && constantLength(code) < size - at) {
      // The code and its value both fit in what is left: an integer needs 3 bytes. A cut-off one
      // fails that test and is written as {12}, and the bytes after it are decoded on their own.
      appendConstant(code, body + at + 1, text);
      at += 1 + constantLength(code);
    } else if ((code == 0xFE || code == 0xFF) && at + 1 < size) {
      appendKeyword(Dialect::kHuBasic, static_cast<uint16_t>(code << 8 | body[at + 1]), text);
      at += 2;
    } else if (code >= 0x80 && code < 0xFE) {
      appendKeyword(Dialect::kHuBasic, code, text);
      ++at;
    } else if (code < 0x20 || code >= 0xFE) {
      // Including a prefix that ends the line.
      appendUnknown(code, text);
      ++at;
    } else {
      *text += static_cast<char>(code);
      ++at;
    }
  }
}

ProgramText huBasicProgram(const uint8_t* bytes, size_t size, const std::string& lineEnd) {
  ProgramText program;
  size_t at = 0;
  while (true) {
    if (size - at < 2) {
      program.broken = true;  // no end mark
      return program;
    }
    const size_t length = d88::readLe16(bytes + at);
    if (length == 0) return program;
    // These bounds keep bodySize from going below 0 and at from passing size, so size - at cannot
    // wrap. Each step is at least 5 bytes, so the loop ends.
    if (length < kShortestLine || length > size - at) {
      program.broken = true;
      return program;
    }
    appendLineNumber(d88::readLe16(bytes + at + 2), &program.text);
    // A line of length 12 that ends in 0x00 has a body of 7 bytes. With any other last byte, that
    // byte is kept as part of the body, which is then 8.
    const size_t bodySize = length - kLineHeader - (bytes[at + length - 1] == 0x00 ? 1 : 0);
    appendHuBasicBody(bytes + at + kLineHeader, bodySize, &program.text);
    program.text += lineEnd;
    at += length;
  }
}

}  // namespace basic
}  // namespace d88fs
