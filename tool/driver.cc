#include "tool/driver.h"

#include <cstdio>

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
    "Lists and extracts the files of every disk image in a D88 container.\n"
    "\n"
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
    "  -v         before each image's entries, a line naming the image\n"
    "  -u         names and messages in UTF-8 (converted from Shift_JIS)\n"
    "  -j         one JSON object per entry instead of listing lines\n"
    "  -b         read each volume as its boot sector describes it\n"
    "  -f FS      read every image with file system FS: fat, hubasic, n88, fixed\n"
    "  -r         list and extract subdirectories too\n"
    "  -h, --help     show this help\n"
    "  -V, --version  show the version\n"
    "  --         end of options\n"
    "\n"
    "NAMEs select entries by their 8.3 name (* and ? wildcards, any letter case;\n"
    "with -r whole paths). -s goes with the run only, -d and -n with the run and\n"
    "--raw, -v and -j not with -p, -j not with --raw, -r and NAMEs with neither\n"
    "--raw nor --info, -b not with -f.\n"    "Exit status: 0 done; 1 usage, open or write failure, or no D88 file; 2 asked\n"
    "for and not there, read by no file system, or damage found by -t.\n";

}  // namespace

int runDriver(int argc, const char* const* argv) {
  prepareProcess();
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
      std::fprintf(stderr, kSynopsisFormat, invokedAs);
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
  FileIdentity container;
  d88::D88Reader reader;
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
  const VolumeBuffersPtr volume = newVolumeBuffers();
  if (volume == nullptr) {
    std::fputs(kOutOfMemory, stderr);
    return 1;
  }
  return runContainer(reader, *volume, options, container, stdout, stderr);
}

}  // namespace d88unpack
