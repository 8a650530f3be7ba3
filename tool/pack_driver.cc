/*
 * Turns one d88pack command line into an exit status. The parser decides between a usage error,
 * help, version and a run; the first three are answered here, and a run goes on to runPackFiles or
 * runPack. Messages go to standard error in the encoding and language the options and the terminal
 * ask for, while help and version go to standard output. The process is prepared before anything
 * else, and memory running out during a run ends in a message and status 1.
 */
#include "tool/pack_driver.h"

#include <cstdio>
#include <new>

#include "tool/encoding.h"
#include "tool/messages.h"
#include "tool/pack_files.h"
#include "tool/pack_options.h"
#include "tool/pack_run.h"
#include "tool/platform.h"
#include "tool/terminal_language.h"

#ifndef D88UNPACK_VERSION
#error "the build defines D88UNPACK_VERSION"
#endif

namespace d88unpack {

namespace {

// Written with fputs, so it is plain text and not a format, unlike kPackSynopsis.
constexpr char kPackHelp[] =
    "Usage: d88pack [OPTIONS] -o OUTPUT INPUT...\n"
    "       d88pack [OPTIONS] CONTAINER FILE...\n"
    "       d88pack --delete CONTAINER NAME...\n"
    "Writes a D88 container of the images of D88 files and plain sector images;\n"
    "without -o, writes host FILEs onto a disk of CONTAINER.\n"
    "  -o OUTPUT      the container to write (its directory must exist)\n"
    "  --geometry CxHxSxN  read every plain INPUT in that geometry\n"
    "  --pad          fill what a plain INPUT lacks of --geometry with --fill\n"
    "  --blank CxHxSxN  an image of that geometry, every record --fill\n"
    "  --fill BYTE    the byte of --blank and --pad, in hex (default E5)\n"
    "  -F FORMAT      a formatted disk: fat:2hd, fat:2dd, fat:720k, fat:1440k,\n"
    "                 hubasic or n88\n"
    "  --name TEXT    the image name (default the INPUT's name, cut to 16 bytes)\n"
    "  --media M      2d, 2dd or 2hd (default from the geometry)\n"
    "  --protect      mark the images write-protected\n"
    "  -n             never replace an existing OUTPUT\n"
    "  -v             one line per image written (writing files: per file)\n"
    "  -j             the same as JSON lines\n"
    "  -u             --name and messages in UTF-8 (stored as Shift_JIS)\n"
    "Writing files (no -o):\n"
    "  -i N           the image to write to (default 1)\n"
    "  -f FS          the file system it must be (as d88unpack -f)\n"
    "  --as NAME      the name of the one FILE on the disk (FAT: DIR/NAME too)\n"
    "  --mkdir DIR    make a FAT subdirectory (and the ones on its way)\n"
    "  --shorten      shorten a name that does not fit (FAT: NAME~1.EXT)\n"
    "  --time T       the files' time, YYYY-MM-DD HH:MM[:SS] (default the FILE's)\n"
    "  --force        write a write-protected or damaged image\n"
    "  --binary, --ascii, --basic  the files' kind on Hu-BASIC and N88-BASIC\n"
    "                 disks (default --binary; --basic: tokenized, as they are)\n"
    "  --load ADDR, --exec ADDR  a Hu-BASIC binary's addresses, in hex\n"
    "  -a             with --ascii: host text to the machine's line ends and 1A\n"
    "  --delete       delete the files the NAMEs match (* and ? as in d88unpack)\n"
    "  --boot FILE    write FILE as the boot program (Hu-BASIC: the IPL entry,\n"
    "                 --load/--exec; FAT: the boot sector's code)\n"
    "  -n             keep a file of the same name (reported)\n"
    "  --lang L       messages in L, ja or en (a terminal: its locale's)\n"
    "  -h, -V         show this help (--help), the version (--version)\n"
    "  --             ends the options\n"
    "\n"
    "A D88 INPUT's images are copied record for record; a plain INPUT is one\n"
    "image, its geometry from its size (or --geometry). At most 64 images.\n"
    "Exit status: 0 written; 1 usage error or bad input, nothing written;\n"
    "2 a NAME of --delete matched nothing, or a directory that is not empty\n"
    "(kept; the others are deleted).\n"
    "See doc/writing.md for the file systems written.\n";

// A printf format with four %s, one for each form of the command. The call that prints it must
// pass the program's name as many times, so a form added here needs another argument there.
constexpr char kPackSynopsis[] =
    "Usage: %s [--geometry CxHxSxN] [--pad] [--blank CxHxSxN] [--fill BYTE] [-F FORMAT] "
    "[--name TEXT] "
    "[--media 2d|2dd|2hd] [--protect] [-n] [-v] [-j] [-u] [--lang ja|en] [--] -o OUTPUT INPUT...\n"
    "       %s [-i N] [-f FS] [--as NAME] [--shorten] [--mkdir DIR] [--time T] [--force] "
    "[--binary|--ascii|--basic] [--load ADDR] [--exec ADDR] [-a] [-n] [-u] CONTAINER FILE...\n"
    "       %s --delete [-i N] [-f FS] [--force] [-u] CONTAINER NAME...\n"
    "       %s --boot FILE [--load ADDR] [--exec ADDR] CONTAINER [FILE...]\n";

}  // namespace

int runPackDriver(int argc, const char* const* argv) {
  prepareProcess();
  // argv[0] may be absent when argc is 0, and a null passed to %s would be undefined.
  const char* const invokedAs = (argc > 0 && argv[0] != nullptr) ? argv[0] : "d88pack";
  const PackCommandLine line = parsePackCommandLine(argc, argv);
  switch (line.command) {
    case PackCommand::kUsageError: {
      Cp932Converter converter;
      // The options are used although the line failed to parse: the parser leaves in them the
      // encoding and language to show the error in.
      const Encoding shown = shownOn(stderr, line.options.utf8, line.options.language,
                                     terminalLocale(), &converter);
      // The error is kept as a format and its argument, so that the format can be translated
      // before the argument goes in.
      std::fprintf(stderr, shown.text(line.error.format).c_str(), line.error.argument.c_str());
      std::fprintf(stderr, kPackSynopsis, invokedAs, invokedAs, invokedAs, invokedAs);
      std::fprintf(stderr, shown.text(kSeeHelp).c_str(), invokedAs);
      return 1;
    }
    case PackCommand::kHelp:
      std::fputs(kPackHelp, stdout);
      // Output is buffered, so a full disk may show only at the flush; ferror catches a write that
      // failed earlier. Either gives status 1.
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case PackCommand::kVersion:
      // Joined by the compiler, so D88UNPACK_VERSION must be defined as a string literal.
      std::fputs("d88pack " D88UNPACK_VERSION "\n", stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case PackCommand::kRun:
      break;
  }
  try {
    // onDisk tells writing to a disk inside an existing container from building a new one. The
    // run's status is returned as it is, including the 2 of a --delete that matched nothing.
    return line.options.onDisk ? runPackFiles(line.options, stdout, stderr)
                               : runPack(line.options, stdout, stderr);
  } catch (const std::bad_alloc&) {
    // The run's own objects are already destroyed here, so their memory is free again for the
    // message. This Encoding is made without a converter and sets just the language.
    const Encoding shown =
        Encoding().inEnglish(speaksEnglish(stderr, line.options.language, terminalLocale()));
    std::fputs(shown.text(kOutOfMemory).c_str(), stderr);
    return 1;
  }
}

}  // namespace d88unpack
