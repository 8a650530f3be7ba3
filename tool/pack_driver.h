// The frame of one run of d88pack: the command line, --help, --version, and
// the exit status.
#ifndef TOOL_PACK_DRIVER_H_
#define TOOL_PACK_DRIVER_H_

namespace d88unpack {

// Runs d88pack on the argument vector of the process (argv[0] the name it
// was invoked by, may be missing when argc is 0), after prepareProcess().
// Writes its lines to standard output and messages to standard error.
// Returns the exit status: 0 written (or help, version); 1 a usage error
// or nothing written.
int runPackDriver(int argc, const char* const* argv);

}  // namespace d88unpack

#endif  // TOOL_PACK_DRIVER_H_
