// d88pack's command line: the options and inputs of one run.
#ifndef TOOL_PACK_OPTIONS_H_
#define TOOL_PACK_OPTIONS_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "d88/disk_source.h"
#include "d88fs/entry.h"
#include "d88fs/file_system_writer.h"
#include "d88fs/formatting.h"
#include "tool/terminal_language.h"

namespace d88unpack {

// One image source of the command line, in order: a file (a D88 container
// or a plain sector image), --blank or -F.
struct PackInput {
  std::string path;                   // the file; empty for --blank and -F
  std::optional<d88::PlainGeometry> blank;  // --blank's geometry
  std::optional<d88fs::DiskFormat> format;  // -F's format
  // A disk of an archive input (archive_run.h): its bytes in a temporary
  // file held open, `path` then naming it ARCHIVE/MEMBER; null otherwise.
  std::shared_ptr<std::FILE> member = nullptr;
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

  // Writing files onto a disk (no -o): inputs[0] is the container, the
  // other inputs the host files.
  bool onDisk = false;
  int32_t image = 1;                     // -i, from 1
  std::string fileSystem;                // -f; empty: detected
  std::optional<std::string> as;         // --as
  bool shorten = false;                  // --shorten
  bool force = false;                    // --force
  std::optional<d88fs::StoredTime> time; // --time
  d88fs::FileKind kind = d88fs::FileKind::kBinary;  // --binary, --ascii, --basic
  std::optional<uint16_t> load, exec;    // --load, --exec
  bool convertText = false;              // -a
  bool deleting = false;                 // --delete: the other inputs are names
  std::optional<std::string> boot;       // --boot FILE
  std::vector<std::string> directories;  // --mkdir DIR, in order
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
// it an input. Without -o, two inputs or more write files onto a disk: the
// first the container, the rest the host files (with --delete, the names
// of the files to delete). A usage error: an unknown
// option, an option without its value, a geometry, media, fill byte, -F
// format, image number or time that is not valid, no -o and fewer than two
// inputs, no input, --as with more than one file, -F or --blank among files
// to write, an option of writing files with -o.
PackCommandLine parsePackCommandLine(int argc, const char* const* argv);

}  // namespace d88unpack

#endif  // TOOL_PACK_OPTIONS_H_
