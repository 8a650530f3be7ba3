// d88pack's command line: the options and inputs of one run.
#ifndef TOOL_PACK_OPTIONS_H_
#define TOOL_PACK_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "d88/disk_source.h"
#include "tool/terminal_language.h"

namespace d88unpack {

// One image source of the command line, in order: a file (a D88 container
// or a plain sector image), or --blank.
struct PackInput {
  std::string path;                   // the file; empty for --blank
  std::optional<d88::PlainGeometry> blank;  // --blank's geometry
};

struct PackOptions {
  std::string output;                    // -o
  std::vector<PackInput> inputs;
  std::optional<std::string> name;       // --name, as given
  std::optional<uint8_t> media;          // --media, as its byte
  bool protect = false;                  // --protect
  uint8_t fill = 0xE5;                   // --fill
  std::optional<d88::PlainGeometry> geometry;  // --geometry
  bool pad = false;                      // --pad
  bool keepExisting = false;             // -n
  bool verbose = false;                  // -v
  bool json = false;                     // -j
  bool utf8 = false;                     // -u
  Language language = Language::kByTerminal;  // --lang
};

// What is wrong with a command line: a message of messages.h (Shift_JIS)
// and the argument it names for its %s, where it has one.
struct PackUsageError {
  const char* format = nullptr;
  std::string argument;
};

enum class PackCommand { kRun, kHelp, kVersion, kUsageError };

struct PackCommandLine {
  PackCommand command = PackCommand::kRun;
  PackOptions options;
  PackUsageError error;  // with kUsageError
};

// Reads d88pack's argument vector (argv[0] the invocation name). -h/--help
// and -V/--version win wherever they stand; "--" makes every argument after
// it an input. A usage error: an unknown option, an option without its
// value, a geometry, media or fill byte that is not valid, no -o, no input.
PackCommandLine parsePackCommandLine(int argc, const char* const* argv);

}  // namespace d88unpack

#endif  // TOOL_PACK_OPTIONS_H_
