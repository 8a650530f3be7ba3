/*
 * Finds where a tokenized program stops by following its links. programLines() takes the base from
 * the first line, then alternates between turning a link into an offset and having lineEnd() scan
 * the tokens there. lineEnd() skips constants by the lengths codeOperandLength() gives, so that a
 * 0x00 inside a number does not end the line.
 */
#include "fs/n88/basic_end.h"

#include "d88/d88_format.h"

namespace d88fs {
namespace n88 {

namespace {

// The line's link and number come before its tokens.
constexpr size_t kLineHeader = 4;

}  // namespace

size_t codeOperandLength(uint8_t code) {
  switch (code) {
    case 0x0B:  // octal
    case 0x0C:  // hexadecimal
    case 0x0D:  // line pointer
    case 0x0E:  // line number
    case 0x1C:  // 2-byte integer
      return 2;
    case 0x0F:  // 1-byte integer
    case kPrefix:
      return 1;
    case 0x1D:  // single
      return 4;
    case 0x1F:  // double
      return 8;
    default:
      return 0;
  }
}

std::optional<size_t> lineEnd(const uint8_t* bytes, size_t size, size_t from) {
  size_t at = from;
  while (at < size) {
    const uint8_t code = bytes[at++];
    if (code == 0x00) return at;
    if (code == kQuote) {
      while (at < size && bytes[at] != kQuote && bytes[at] != 0x00) ++at;
      if (at < size && bytes[at] == kQuote) ++at;
    } else if (code == kRem) {
      while (at < size && bytes[at] != 0x00) ++at;
    } else if (code == kData) {
      bool quoted = false;
      while (at < size && bytes[at] != 0x00 && (quoted || bytes[at] != kColon)) {
        if (bytes[at] == kQuote) quoted = !quoted;
        ++at;
      }
    } else {
      // May step past `size` when a constant is cut short; the loop then ends and the line counts
      // as unended.
      at += codeOperandLength(code);
    }
  }
  return std::nullopt;
}

ProgramLines programLines(const uint8_t* bytes, size_t size) {
  ProgramLines program;
  if (size < 2) return program;
  const uint16_t firstLink = d88::readLe16(bytes);
  if (firstLink == 0) {  // an empty program
    program.length = 2;
    return program;
  }
  const std::optional<size_t> second = lineEnd(bytes, size, kLineHeader);
  if (!second) return program;
  program.lines.push_back({0, *second});
  // The first line says how addresses map to offsets.
  program.base = static_cast<int64_t>(firstLink) - static_cast<int64_t>(*second);
  while (true) {
    const ProgramLines::Line& last = program.lines.back();
    const int64_t next = static_cast<int64_t>(d88::readLe16(bytes + last.start)) - program.base;
    // Demanding an offset past the last line keeps the walk moving forward, so links cannot loop.
    // The signed 64-bit sum lets a link below the base come out negative instead of wrapping, and
    // `next + 2` keeps the link read inside the bytes.
    if (next < static_cast<int64_t>(last.end) || next + 2 > static_cast<int64_t>(size)) {
      return program;
    }
    const size_t line = static_cast<size_t>(next);
    if (d88::readLe16(bytes + line) == 0) {
      program.length = line + 2;
      return program;
    }
    const std::optional<size_t> after = lineEnd(bytes, size, line + kLineHeader);
    if (!after) return program;
    program.lines.push_back({line, *after});
  }
}

std::optional<size_t> programLength(const uint8_t* bytes, size_t size) {
  return programLines(bytes, size).length;
}

}  // namespace n88
}  // namespace d88fs
