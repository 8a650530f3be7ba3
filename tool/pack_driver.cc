#include "tool/pack_driver.h"

#include <cstdio>
#include <new>

#include "tool/encoding.h"
#include "tool/messages.h"
#include "tool/pack_options.h"
#include "tool/pack_run.h"
#include "tool/platform.h"
#include "tool/terminal_language.h"

#ifndef D88UNPACK_VERSION
#error "the build defines D88UNPACK_VERSION"
#endif

namespace d88unpack {

namespace {

constexpr char kPackHelp[] =
    "Usage: d88pack [OPTIONS] -o OUTPUT INPUT...\n"
    "Writes a D88 container of the images of D88 files and plain sector images.\n"
    "  -o OUTPUT      the container to write (its directory must exist)\n"
    "  --geometry CxHxSxN  read every plain INPUT in that geometry\n"
    "  --pad          fill what a plain INPUT lacks of --geometry with --fill\n"
    "  --blank CxHxSxN  an image of that geometry, every record --fill\n"
    "  --fill BYTE    the byte of --blank and --pad, in hex (default E5)\n"
    "  --name TEXT    the image name (default the INPUT's name, cut to 16 bytes)\n"
    "  --media M      2d, 2dd or 2hd (default from the geometry)\n"
    "  --protect      mark the images write-protected\n"
    "  -n             never replace an existing OUTPUT\n"
    "  -v             one line per image written\n"
    "  -j             the same as JSON lines\n"
    "  -u             --name and messages in UTF-8 (stored as Shift_JIS)\n"
    "  --lang L       messages in L, ja or en (a terminal: its locale's)\n"
    "  -h, -V         show this help (--help), the version (--version); -- ends options\n"
    "\n"
    "A D88 INPUT's images are copied record for record; a plain INPUT is one\n"
    "image, its geometry from its size (or --geometry). At most 64 images.\n"
    "Exit status: 0 written; 1 usage error or bad input, nothing written.\n";

constexpr char kPackSynopsis[] =
    "Usage: %s [--geometry CxHxSxN] [--pad] [--blank CxHxSxN] [--fill BYTE] [--name TEXT] "
    "[--media 2d|2dd|2hd] [--protect] [-n] [-v] [-j] [-u] [--lang ja|en] [--] -o OUTPUT "
    "INPUT...\n";

}  // namespace

int runPackDriver(int argc, const char* const* argv) {
  prepareProcess();
  const char* const invokedAs = (argc > 0 && argv[0] != nullptr) ? argv[0] : "d88pack";
  const PackCommandLine line = parsePackCommandLine(argc, argv);
  switch (line.command) {
    case PackCommand::kUsageError: {
      Cp932Converter converter;
      const Encoding shown = shownOn(stderr, line.options.utf8, line.options.language,
                                     terminalLocale(), &converter);
      std::fprintf(stderr, shown.text(line.error.format).c_str(), line.error.argument.c_str());
      std::fprintf(stderr, kPackSynopsis, invokedAs);
      std::fprintf(stderr, shown.text(kSeeHelp).c_str(), invokedAs);
      return 1;
    }
    case PackCommand::kHelp:
      std::fputs(kPackHelp, stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case PackCommand::kVersion:
      std::fputs("d88pack " D88UNPACK_VERSION "\n", stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case PackCommand::kRun:
      break;
  }
  try {
    return runPack(line.options, stdout, stderr);
  } catch (const std::bad_alloc&) {
    const Encoding shown =
        Encoding().inEnglish(speaksEnglish(stderr, line.options.language, terminalLocale()));
    std::fputs(shown.text(kOutOfMemory).c_str(), stderr);
    return 1;
  }
}

}  // namespace d88unpack
