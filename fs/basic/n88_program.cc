/*
 * Lists a stored N88-BASIC program in two passes over its lines: the first maps each line's memory
 * address to its number, the second writes the number, the decoded body and the line end. The map
 * has to be complete before a body is decoded, since a line pointer may name a later line. The
 * body decoder walks the bytes once and tests the codes in a fixed order, so that strings,
 * comments and DATA are taken out before their bytes can pass for tokens. Constants with operands
 * go to a writer of their own.
 */
#include "fs/basic/n88_program.h"

#include <cstdio>

#include "d88/d88_format.h"
#include "fs/basic/keywords.h"
#include "fs/basic/line_pieces.h"
#include "fs/basic/numbers.h"
#include "fs/n88/basic_end.h"

namespace d88fs {
namespace basic {

namespace {

using n88::kColon;
using n88::kData;
using n88::kPrefix;
using n88::kQuote;
using n88::kRem;
constexpr uint8_t kElse = 0x9F;
constexpr uint8_t kApostrophe = 0xE9;
// A line opens with a two-byte link and its two-byte number, so the number is read at start + 2.
constexpr size_t kLineHeader = 4;

// A float as listed: integral values carry their type's mark, which the
// decimal form alone would lose.
std::string floatText(const BinaryFloat& value, int32_t maxDigits, char exponentLetter,
                      char mark) {
  std::string text = decimalText(value, maxDigits, exponentLetter);
  // 100000 comes back without a point or an exponent and is listed as 100000!, while 1.5 and 1E-08
  // stay as they are.
  if (text.find_first_of(".ED") == std::string::npos) text += mark;
  return text;
}

void appendConstant(uint8_t code, const uint8_t* value,
                    const std::map<int64_t, uint16_t>& lineAt, std::string* text) {
  const uint16_t word = d88::readLe16(value);
  switch (code) {
    case 0x0B:
      *text += "&O" + inRadix(word, 8);
      break;
    case 0x0C:
      *text += "&H" + inRadix(word, 16);
      break;
    case 0x0D: {
      const auto line = lineAt.find(word);
      if (line != lineAt.end()) {
        *text += std::to_string(line->second);
      } else {
        char pointer[16];
        std::snprintf(pointer, sizeof pointer, "{PTR %04X}", word);
        *text += pointer;
      }
      break;
    }
    case 0x0E:
      *text += std::to_string(word);
      break;
    case 0x0F:
      *text += std::to_string(value[0]);
      break;
    // The one integer form read as signed: 0x8000 is listed as -32768.
    case 0x1C:
      *text += std::to_string(static_cast<int16_t>(word));
      break;
    case 0x1D:
      *text += floatText(lowFirstFloat(value, 3), 7, 'E', '!');
      break;
    default:  // 0x1F
      *text += floatText(lowFirstFloat(value, 7), 16, 'D', '#');
      break;
  }
}

}  // namespace

void appendN88Body(const uint8_t* body, size_t size, const std::map<int64_t, uint16_t>& lineAt,
                   std::string* text) {
  size_t at = 0;
  while (at < size) {
    const uint8_t code = body[at];
    const size_t left = size - at;
    if (code == kQuote) {
      at = appendString(body, size, at, text);
    } else if (code == kColon && left >= 3 && body[at + 1] == kRem &&
               body[at + 2] == kApostrophe) {
      // A comment is stored as ":REM'"; the listing shows the "'" alone.
      appendKeyword(Dialect::kN88Basic, kApostrophe, text);
      text->append(reinterpret_cast<const char*>(body + at + 3), left - 3);
      return;
    } else if (code == kColon && left >= 2 && body[at + 1] == kElse) {
      // ELSE is stored after a colon that the listing does not show.
      appendKeyword(Dialect::kN88Basic, kElse, text);
      at += 2;
    } else if (code == kRem) {
      appendKeyword(Dialect::kN88Basic, code, text);
      text->append(reinterpret_cast<const char*>(body + at + 1), left - 1);
      return;
    } else if (code == kData) {
      appendKeyword(Dialect::kN88Basic, code, text);
      at = appendData(body, size, at + 1, text);
    } else if (code >= 0x11 && code <= 0x1B) {
      *text += std::to_string(code - 0x11);
      // These small integers carry no operand, so one byte is passed: 0x12 gives 1, 0x1B gives 10.
      ++at;
    } else if (code == kPrefix && left >= 2) {
      appendKeyword(Dialect::kN88Basic, static_cast<uint16_t>(code << 8 | body[at + 1]), text);
      at += 2;
    } else if (code != kPrefix && n88::codeOperandLength(code) != 0 &&
               n88::codeOperandLength(code) < left) {
      // The operand lies wholly inside the body here. A constant cut short by the line's end falls
      // through to the unknown codes, and the bytes left of it are then read as codes themselves.
      appendConstant(code, body + at + 1, lineAt, text);
      at += 1 + n88::codeOperandLength(code);
    } else if (code >= 0x80 && code != kPrefix) {
      appendKeyword(Dialect::kN88Basic, code, text);
      ++at;
    } else if (code < 0x20 || code == kPrefix) {
      // Including a prefix that ends the line.
      appendUnknown(code, text);
      ++at;
    } else {
      *text += static_cast<char>(code);
      ++at;
    }
  }
}

ProgramText n88Program(const uint8_t* bytes, size_t size, const std::string& lineEnd) {
  const n88::ProgramLines program = n88::programLines(bytes, size);
  std::map<int64_t, uint16_t> lineAt;
  for (const n88::ProgramLines::Line& line : program.lines) {
    // With base 1, a line at offset 10 has the address 11, which the pointer bytes 0B 00 name.
    lineAt.emplace(static_cast<int64_t>(line.start) + program.base,
                   d88::readLe16(bytes + line.start + 2));
  }
  ProgramText text;
  for (const n88::ProgramLines::Line& line : program.lines) {
    appendLineNumber(d88::readLe16(bytes + line.start + 2), &text.text);
    // The body ends before the 0x00 that ends the line.
    appendN88Body(bytes + line.start + kLineHeader, line.end - 1 - line.start - kLineHeader,
                  lineAt, &text.text);
    text.text += lineEnd;
  }
  // No length means that the chain of lines broke off; the lines found before that are listed all
  // the same.
  text.broken = !program.length;
  return text;
}

}  // namespace basic
}  // namespace d88fs
