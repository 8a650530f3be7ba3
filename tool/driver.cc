#include "tool/driver.h"

#include <cstdio>
#include <new>
#include <set>
#include <string>

#include "d88/d88_reader.h"
#include "d88/d88_source.h"
#include "d88/plain_image.h"
#include "tool/archive_run.h"
#include "tool/container_run.h"
#include "tool/encoding.h"
#include "tool/listing.h"
#include "tool/messages.h"
#include "tool/operand_names.h"
#include "tool/options.h"
#include "tool/output_tree.h"
#include "tool/platform.h"
#include "tool/terminal_language.h"
#include "tool/test_output.h"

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
    "  -x PATTERN leave out the entries matching PATTERN (repeatable)\n"
    "  -m         every operand a container, each into DIR/NAME (its file name)\n"
    "  -v         before each image's entries, a line naming the image\n"
    "  -q         nothing on standard output but -p's bytes and -j's objects\n"
    "  -u         names and messages in UTF-8 (converted from Shift_JIS)\n"
    "  --lang L   messages in L, ja or en (on a terminal: its locale's)\n"
    "  -j         one JSON object per entry instead of listing lines\n"
    "  -b         read each volume as its boot sector describes it\n"
    "  -f FS      read every image as FS: fat, hubasic, n88, fbasic, fixed\n"
    "  --geometry CxHxSxN  read the file as a plain sector image of that geometry\n"
    "  -r         list and extract subdirectories too\n"
    "  -a         BASIC programs and ASCII files of the BASIC disks as text\n"
    "  -h, -V     show this help (--help), the version (--version); -- ends options\n"
    "NAMEs and -x select by the 8.3 name (* and ?, any letter case; with -r the\n"
    "path). Which options go together: man d88unpack. Exit status: 0 done; 1 usage,\n"
    "open or write failure; 2 missing, read by no file system, or -t found damage.\n";

// -t's last line under -m: the verdicts of every container judged, summed
// (kTestTotal before the verdict's text; with -j an object of
// "containers" and the sums).
void printTotals(const Options& options, const TestTotals& totals) {
  if (options.json) {
    std::printf("{\"containers\":%lld,\"damagedFiles\":%lld,\"unreadRecords\":%lld,"
                "\"unreadImages\":%lld",
                static_cast<long long>(totals.containers),
                static_cast<long long>(totals.damagedFiles),
                static_cast<long long>(totals.unreadRecords),
                static_cast<long long>(totals.unreadImages));
    if (totals.cutShortImages > 0) {
      std::printf(",\"cutShortImages\":%lld", static_cast<long long>(totals.cutShortImages));
    }
    std::printf("}\n");
    return;
  }
  if (options.quiet) return;
  Cp932Converter converter;
  const Encoding shown =
      shownOn(stdout, options.utf8, options.language, terminalLocale(), &converter);
  std::printf(shown.text(kTestTotal).c_str(), static_cast<int>(totals.containers));
  TextListing(stdout, shown)
      .verdict("", totals.damagedFiles, totals.unreadRecords, totals.unreadImages,
               totals.cutShortImages);
}

// Whether the file open in `reader` is neither a D88 container nor a plain
// image of a known size, as read without --geometry: perhaps an archive.
bool isNeitherDiskNorImage(d88::D88Reader& reader, const Options& options) {
  return !options.geometry && !d88::isD88Container(reader) &&
         d88::plainGeometriesOfSize(reader.fileSize()).empty();
}

// `directory`/`name`, or `name` alone for the current directory.
std::string inDirectory(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + "/" + name;
}

// Opens the container of `options` and runs them over it; the status. In a
// run of many (`taken` not null) a container is extracted into a directory
// of its name under the output directory, among the names `taken`; an
// archive's disks are so in every run. Under -m a line naming it comes
// first on standard output, as it opens, but where standard output is -p's
// bytes, -j's objects or quiet (-q); -t adds its verdict to `totals`.
int runOne(const Options& options, std::set<std::string>* taken, TestTotals* totals = nullptr) {
  FileIdentity container;
  d88::D88Reader reader;
  // prepareProcess() routes SIGBUS to the reader's cover for such a
  // container.
  reader.allowInPlace(true);
  std::FILE* const stream = openContainer(options.container.c_str(), &container);
  std::string reason = stream == nullptr ? failureReason() : "";
  SystemOutputTree outputs;
  const bool seekable = stream == nullptr || isSeekable(stream);
  if (!reader.openStream(stream)) {
    // The path as given; the text in the encoding of the run's messages.
    Cp932Converter converter;
    const Encoding shown =
        shownOn(stderr, options.utf8, options.language, terminalLocale(), &converter);
    if (!options.anyOption) {
      std::fputs(shown.text(kOpenFailure).c_str(), stderr);
      return 1;
    }
    if (reason.empty()) reason = seekable ? failureReason() : "not seekable";
    std::fprintf(stderr, shown.text(kOpenFailureNamed).c_str(), options.container.c_str(),
                 reason.c_str());
    return 1;
  }
  if (options.many && !options.json && !options.quiet && options.mode != Mode::kPipe) {
    std::printf("d88unpack: %s\n", options.container.c_str());
  }
  try {
    const bool neither = isNeitherDiskNorImage(reader, options);
    if (neither) {
      // An archive's disks are run as -m runs its operands, -t's verdicts
      // totalled at its end where no -m totals them.
      std::set<std::string> ownNames;
      TestTotals ownTotals;
      int status = 0;
      if (runArchive(options, container, outputs, taken != nullptr ? taken : &ownNames, stdout,
                     stderr, &status, totals != nullptr ? totals : &ownTotals)) {
        if (totals == nullptr && options.mode == Mode::kTest) printTotals(options, ownTotals);
        return status;
      }
    }
    Options one = options;
    if (taken != nullptr && (one.mode == Mode::kExtract || one.mode == Mode::kRaw)) {
      const std::string name = uniqueName(containerStem(options.container), taken);
      one.outputDirectory = inDirectory(options.outputDirectory, name);
    }
    const int status = runContainer(reader, one, container, outputs, stdout, stderr, totals);
    if (neither && !buildReadsArchives() && looksLikeArchive(reader)) {
      Cp932Converter converter;
      const Encoding shown =
          shownOn(stderr, options.utf8, options.language, terminalLocale(), &converter);
      std::fprintf(stderr, shown.text(kArchivesNotBuilt).c_str(), options.container.c_str());
    }
    return status;
  } catch (const std::bad_alloc&) {
    // The file systems' buffers, or an image's sectors, cannot be had.
    std::fflush(stdout);
    const Encoding shown =
        Encoding().inEnglish(speaksEnglish(stderr, options.language, terminalLocale()));
    std::fputs(shown.text(kOutOfMemory).c_str(), stderr);
    return 1;
  }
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
      const Encoding shown = shownOn(stderr, commandLine.options.utf8,
                                     commandLine.options.language, terminalLocale(), &converter);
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
  if (!options.many) return runOne(options, nullptr);
  // -m: each container a run of its own, into a directory of its name.
  int status = 0;
  std::set<std::string> taken;
  TestTotals totals;
  for (const std::string& path : options.containers) {
    Options one = options;
    one.container = path;
    status = worse(status, runOne(one, &taken, &totals));
  }
  if (options.mode == Mode::kTest) printTotals(options, totals);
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
