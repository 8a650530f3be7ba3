// The pieces of a program line's text that the dialects write alike.
#ifndef FS_BASIC_LINE_PIECES_H_
#define FS_BASIC_LINE_PIECES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "fs/basic/keywords.h"

namespace d88fs {
namespace basic {

// "{XX}": a value the table does not know, never dropped.
void appendUnknown(uint8_t code, std::string* text);
// The keyword of token `code` (a byte, or a prefix and a byte: 0xFF81) in
// `dialect`; where its table has none, "{XX}" or "{FF XX}".
void appendKeyword(Dialect dialect, uint16_t code, std::string* text);

// The string literal whose opening quote is body[at], as stored up to its
// closing quote or the end of the line (`size` bytes of body); returns
// where the tokens go on.
size_t appendString(const uint8_t* body, size_t size, size_t at, std::string* text);

// DATA's items from body[at]: as stored up to a colon outside quotes (not
// taken) or the end of the line; returns where the tokens go on.
size_t appendData(const uint8_t* body, size_t size, size_t at, std::string* text);

// "NUMBER ", the start of a listed line.
void appendLineNumber(uint16_t number, std::string* text);

}  // namespace basic
}  // namespace d88fs

#endif  // FS_BASIC_LINE_PIECES_H_
