#include "tool/driver.h"

#include <cstdio>
#include <new>
#include <set>
#include <string>

#include "d88/d88_reader.h"
#include "tool/container_run.h"
#include "tool/encoding.h"
#include "tool/messages.h"
#include "tool/options.h"
#include "tool/platform.h"

#ifndef D88UNPACK_VERSION
#error "the build defines D88UNPACK_VERSION"
#endif

namespace d88unpack {

namespace {

constexpr char kHelp[] =
    "Usage: d88unpack [OPTIONS] CONTAINER [NAME...]\n"
    "Lists and extracts the files of every image in a D88 container or sector image.\n"
    "  (no mode)  list every entry and create its file in the output directory\n"
    "  -l         list only; create nothing\n"
    "  -t         test: list, read every file as a run would, report damage\n"
    "  -p         write the files' bytes to standard output; no listing\n"
    "  --raw      write each image as a plain sector image NN.img\n"
    "  --info     say what each image is: header, file system, geometry, damage\n"
    "  -d DIR     create files in DIR (made with its parents if missing)\n"
    "  -s         put image NN's files in the subdirectory NN (01, 02, ...)\n"
    "  -n         never replace what exists at an output name\n"
    "  -i LIST    only the images in LIST, numbered from 1: 2 or 1,3-5\n"
    "  -m         every operand a container, each into DIR/NAME (its file name)\n"
    "  -v         before each image's entries, a line naming the image\n"
    "  -u         names and messages in UTF-8 (converted from Shift_JIS)\n"
    "  -j         one JSON object per entry instead of listing lines\n"
    "  -b         read each volume as its boot sector describes it\n"
    "  -f FS      read every image as FS: fat, hubasic, n88, fbasic, fixed\n"
    "  --geometry CxHxSxN  read the file as a plain sector image of that geometry\n"
    "  -r         list and extract subdirectories too\n"
    "  -a         BASIC programs and ASCII files of the BASIC disks as text\n"
    "  -h, -V     show this help (--help), the version (--version); -- ends options\n"
    "\n"
    "NAMEs select entries by their 8.3 name (* and ? wildcards, any letter case;\n"
    "with -r whole paths). -s goes with the run only, -d and -n with the run and\n"
    "--raw, -v and -j not with -p, -j not with --raw, -r and NAMEs with neither\n"
    "--raw nor --info, -b not with -f, -a with the run and -p only.\n"
    "Exit status: 0 done; 1 usage, open or write failure, or no disk file; 2 asked\n"
    "for and not there, read by no file system, or damage found by -t.\n";

// Opens the container of `options` and runs them over it; the status.
int runOne(const Options& options) {
  FileIdentity container;
  d88::D88Reader reader;
  // prepareProcess() routes SIGBUS to the reader's cover for such a
  // container.
  reader.allowInPlace(true);
  std::FILE* const stream = openContainer(options.container.c_str(), &container);
  std::string reason = stream == nullptr ? failureReason() : "";
  const bool seekable = stream == nullptr || isSeekable(stream);
  if (!reader.openStream(stream)) {
    if (!options.anyOption) {
      std::fputs(kOpenFailure, stderr);
      return 1;
    }
    if (reason.empty()) reason = seekable ? failureReason() : "not seekable";
    // The path as given; the text in the encoding of the run's messages.
    Cp932Converter converter;
    const bool utf8 = options.utf8 && converter.open();
    const Encoding shown = utf8 ? Encoding(&converter) : Encoding();
    std::fprintf(stderr, shown.text(kOpenFailureNamed).c_str(), options.container.c_str(),
                 reason.c_str());
    return 1;
  }
  try {
    return runContainer(reader, options, container, stdout, stderr);
  } catch (const std::bad_alloc&) {
    // The file systems' buffers, or an image's sectors, cannot be had.
    std::fflush(stdout);
    std::fputs(kOutOfMemory, stderr);
    return 1;
  }
}

// The file name of `path` without its directory and its extension.
std::string containerStem(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name.empty() || name == "." || name == ".." ? "_" : name;
}

// `name`, or `name~2`, `name~3`, ... where that is taken; the one chosen is
// taken from then on.
std::string uniqueName(const std::string& name, std::set<std::string>* taken) {
  std::string chosen = name;
  for (int k = 2; !taken->insert(chosen).second; ++k) chosen = name + "~" + std::to_string(k);
  return chosen;
}

// The worse of two statuses: a failure (1) over something missing (2) over
// success (0).
int worse(int a, int b) {
  if (a == 1 || b == 1) return 1;
  return a == 2 || b == 2 ? 2 : 0;
}

}  // namespace

namespace {

int runCommand(int argc, const char* const* argv) {
  const char* const invokedAs = (argc > 0 && argv[0] != nullptr) ? argv[0] : "";
  const CommandLine commandLine =
      parseCommandLine(argc, argv, environmentVariable(kDefaultsVariable));
  switch (commandLine.command) {
    case Command::kNoArgument:
      std::fprintf(stderr, kUsageFormat, invokedAs);
      return 1;
    case Command::kUsageError: {
      // Under -u the texts are UTF-8, as every message of the run is.
      Cp932Converter converter;
      const bool utf8 = commandLine.options.utf8 && converter.open();
      const Encoding shown = utf8 ? Encoding(&converter) : Encoding();
      std::fputs(commandLine.error.shownWith(shown).c_str(), stderr);
      std::fprintf(stderr, kSynopsisFormat, invokedAs, invokedAs);
      std::fprintf(stderr, shown.text(kSeeHelp).c_str(), invokedAs);
      return 1;
    }
    case Command::kHelp:
      std::fputs(kHelp, stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case Command::kVersion:
      std::fputs("d88unpack " D88UNPACK_VERSION "\n", stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case Command::kRun:
      break;
  }
  const Options& options = commandLine.options;
  if (!options.many) return runOne(options);
  // -m: each container a run of its own, into a directory of its name.
  int status = 0;
  std::set<std::string> taken;
  for (const std::string& path : options.containers) {
    Options one = options;
    one.container = path;
    if (one.mode == Mode::kExtract || one.mode == Mode::kRaw) {
      const std::string name = uniqueName(containerStem(path), &taken);
      one.outputDirectory = options.outputDirectory.empty()
                                ? name
                                : options.outputDirectory + "/" + name;
    }
    status = worse(status, runOne(one));
  }
  return status;
}

}  // namespace

int runDriver(int argc, const char* const* argv) {
  prepareProcess();
  try {
    return runCommand(argc, argv);
  } catch (const std::bad_alloc&) {
    // Memory for the command line, or between the containers of -m: each
    // container's own run reports it where it happens (runOne).
    std::fflush(stdout);
    std::fputs(kOutOfMemory, stderr);
    return 1;
  }
}

}  // namespace d88unpack
