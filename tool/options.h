// The command line, parsed once into what the run is to do.
//
//   d88unpack [OPTIONS] CONTAINER [NAME...]
//
// Every argument that starts with '-' is an option, wherever it stands, up to
// "--", after which every argument is an operand. Short options may be
// bundled ("-lv"); the value of -d, -i, -f and -x is the rest of the argument or the
// next argument ("-dout", "-d out"). An option given twice counts once; of a
// value given twice, the last counts.
#ifndef TOOL_OPTIONS_H_
#define TOOL_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "d88/plain_image.h"

#include "tool/encoding.h"
#include "tool/terminal_language.h"

namespace d88unpack {

// What is done with the selected entries. The run extracts them into files;
// the others create nothing.
enum class Mode {
  kExtract,  // no mode option
  kList,     // -l: the listing lines only
  kTest,     // -t: the listing, and every damage found reported
  kPipe,     // -p: the files' bytes on standard output, no listing
  kRaw,      // --raw: each image as a plain sector image NN.img
  kInfo,     // --info: what each image is and holds, nothing created
};

// Image numbers first to last (from 1), as one item of -i names them; `text`
// is the item as given.
struct ImageRange {
  int64_t first = 0;
  int64_t last = 0;
  std::string text;
};

struct Options {
  Mode mode = Mode::kExtract;
  std::string container;
  // Patterns that select entries by name (name_pattern.h); none selects
  // every entry.
  std::vector<std::string> names;
  // The images -i selects, in the order given; none selects every image.
  std::vector<ImageRange> images;
  // -x: patterns (name_pattern.h) of the entries left out, whatever the
  // NAMEs select; a directory left out takes everything below it.
  std::vector<std::string> excludes;
  // -q: nothing on standard output but what -p writes and -j's objects.
  bool quiet = false;
  // -d: where files are created; empty for the current directory.
  std::string outputDirectory;
  bool split = false;      // -s: image NN's files go into directory "NN"
  bool noReplace = false;  // -n: what exists at an output name stays
  bool verbose = false;    // -v: a line naming each image before its entries
  bool utf8 = false;       // -u: names and messages converted to UTF-8
  // --lang: the messages' language everywhere; by default a terminal's.
  Language language = Language::kByTerminal;
  bool json = false;       // -j: a JSON object per entry instead of lines
  bool bootSector = false; // -b: each volume as its boot sector describes it
  // -f: the file system every image is read with; empty for the one that
  // bids highest.
  std::string fileSystem;
  bool recursive = false;  // -r: subdirectories listed and extracted
  // --geometry: the file is read as a plain sector image of this geometry
  // whatever its size; a D88 container then is refused.
  std::optional<d88::PlainGeometry> geometry;
  // -a: files their file system marks as BASIC programs or ASCII text are
  // written as text.
  bool asText = false;
  // Any option was given, on the command line or in D88UNPACK: failures
  // then name what failed and why.
  bool anyOption = false;
  // -m: every operand is a container, `containers`, each run on its own.
  bool many = false;
  std::vector<std::string> containers;

  // Whether the image numbered `number` (from 1) is selected.
  bool selectsImage(int64_t number) const;
};

// What the command line asks for.
enum class Command {
  kRun,         // run with the parsed options
  kHelp,        // -h, --help: print the help text, status 0
  kVersion,     // -V, --version: print the version, status 0
  kNoArgument,  // no argument at all: today's usage text, status 1
  kUsageError,  // anything else wrong: `error`, the synopsis, status 1
};

// The line saying what is wrong with a command line: a message text of
// messages.h (Shift_JIS) and the arguments as given for its blanks.
struct UsageError {
  const char* format = "";
  std::string first;
  std::string second;
  // The environment variable the error is in ("D88UNPACK"), put before the
  // line; empty for the command line.
  std::string variable;

  // The line, its text shown by `encoding`, the arguments as they are.
  std::string shownWith(const Encoding& encoding) const;
};

struct CommandLine {
  Command command = Command::kUsageError;
  Options options;
  UsageError error;  // for kUsageError
};

// The environment variable that holds default options.
constexpr char kDefaultsVariable[] = "D88UNPACK";

// Parses the arguments after the invocation name (`argc` - 1 of them from
// argv[1]), with the default options `defaults` (the value of D88UNPACK,
// options split on blanks). Never fails: every problem is a kUsageError
// with its line. -h and -V win over everything else on the line but usage
// errors found before them.
//
// The defaults hold options alone (an operand or "--" among them is a usage
// error naming the variable, as is any bad option there). A mode or a value
// option (-d, -i, -f) on the command line replaces the defaults' one; flags
// add; a default is dropped where the command line's mode does not take it
// or where it conflicts with a command-line option (-b with -f). Only
// conflicts within the command line, or within the defaults alone, are
// usage errors. With no argument at all the defaults are not read.
CommandLine parseCommandLine(int argc, const char* const* argv,
                             const std::string& defaults = std::string());

// Parses the value of -i ("2", "1,3-5": numbers from 1, ranges first-last
// with first <= last) into `ranges`; false when it is anything else. Numbers
// too large to hold are kept as the largest number held, which no image has.
bool parseImageList(const std::string& text, std::vector<ImageRange>* ranges);

}  // namespace d88unpack

#endif  // TOOL_OPTIONS_H_
