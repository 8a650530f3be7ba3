// The tool's fixed message texts. They are Japanese and are stored and written
// as Shift_JIS bytes; the comment above each gives its meaning.
#ifndef TOOL_MESSAGES_H_
#define TOOL_MESSAGES_H_

namespace d88unpack {

// "Usage: %s [d88file]", with the invocation name for %s.
constexpr char kUsageFormat[] = "Usage: %s [d88file]\n";

// "The file cannot be opened."
constexpr char kOpenFailure[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
    "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";

// "The file cannot be written. " (a full stop and a space before the line end).
constexpr char kWriteFailure[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDF"
    "\x82\xDC\x82\xB9\x82\xF1. \n";

// "The file name is not valid, so it is not written." Follows "<name>: ".
constexpr char kUnsafeName[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xAA\x95\x73\x90\xB3\x82\xC8"
    "\x82\xBD\x82\xDF\x8F\x91\x82\xAB\x8F\x6F\x82\xB5\x82\xDC\x82\xB9\x82\xF1\n";

// "The cluster chain is broken." Follows "<name>: ".
constexpr char kBrokenChain[] =
    "\x83\x4E\x83\x89\x83\x58\x83\x5E\x83\x60\x83\x46\x81\x5B\x83\x93\x82\xAA"
    "\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n";

// "There is not enough memory." The run cannot start.
constexpr char kOutOfMemory[] =
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9"
    "\x82\xF1\n";

}  // namespace d88unpack

#endif  // TOOL_MESSAGES_H_
