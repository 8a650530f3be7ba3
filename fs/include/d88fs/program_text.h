// Files that their file system marks as text (d88fs::TextForm), written as
// text that today's systems show: a tokenized BASIC program as its listing,
// an ASCII file with the host's line ends.
#ifndef D88FS_PROGRAM_TEXT_H_
#define D88FS_PROGRAM_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "d88fs/entry.h"

namespace d88fs {

struct ProgramText {
  // The text, its bytes as the disk stores them (keywords and constants in
  // ASCII; strings, comments and DATA as stored).
  std::string text;
  // The program's line chain breaks before its end mark; `text` holds the
  // lines before the break.
  bool broken = false;
};

// The `size` bytes at `bytes`, a file of `form`, as text, each line ended by
// `lineEnd` (a form that is no text: the bytes as they are):
// - a tokenized program, of its form's dialect: one line per program line, "NUMBER BODY", up to
//   the end mark; keywords from the dialect's table, constants in the
//   digits BASIC lists them with, a token the table does not know as
//   "{XX}" ("{FE XX}", "{FF XX}" after a prefix). Hu-BASIC lines are a
//   length (2 bytes, counting itself), the number, the body and 0x00, the
//   end mark a length of 0; a length below 5 or past the bytes breaks the
//   chain. N88-BASIC lines are linked (n88::programLines).
// - an ASCII file: the bytes before its first 0x1A, each CR or CR LF
//   becoming `lineEnd`.
ProgramText asText(TextForm form, const uint8_t* bytes, size_t size, const std::string& lineEnd);

}  // namespace d88fs

#endif  // D88FS_PROGRAM_TEXT_H_
