/*
 * Picks the conversion by the form of the file: a tokenized program goes to its dialect's lister,
 * ASCII text gets the caller's line ends, and all else is copied byte for byte.
 */
#include "d88fs/program_text.h"

#include "fs/basic/hubasic_program.h"
#include "fs/basic/n88_program.h"

namespace d88fs {

namespace {

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kEndOfText = 0x1A;

ProgramText asciiText(const uint8_t* bytes, size_t size, const std::string& lineEnd) {
  ProgramText text;
  for (size_t at = 0; at < size && bytes[at] != kEndOfText; ++at) {
    if (bytes[at] != kCr) {
      text.text += static_cast<char>(bytes[at]);
      continue;
    }
    text.text += lineEnd;
    // CR LF gives one line end, so the LF is skipped with its CR; an LF with no CR before it stays
    // a plain byte.
    if (at + 1 < size && bytes[at + 1] == kLf) ++at;
  }
  return text;
}

}  // namespace

ProgramText asText(TextForm form, const uint8_t* bytes, size_t size, const std::string& lineEnd) {
  switch (form.kind) {
    case TextForm::Kind::kTokenized:
      switch (form.dialect) {
        case BasicDialect::kHuBasic:
          return basic::huBasicProgram(bytes, size, lineEnd);
        case BasicDialect::kN88Basic:
          return basic::n88Program(bytes, size, lineEnd);
      }
      break;
    case TextForm::Kind::kAscii:
      return asciiText(bytes, size, lineEnd);
    case TextForm::Kind::kNone:
      break;
  }
  ProgramText text;
  text.text.assign(reinterpret_cast<const char*>(bytes), size);
  return text;
}

}  // namespace d88fs
