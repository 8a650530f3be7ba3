// The frame of one run of the tool: the command line, the container, the loop
// over its images, and the exit status.
#ifndef TOOL_DRIVER_H_
#define TOOL_DRIVER_H_

namespace d88unpack {

// Runs the tool on the argument vector of the process: argv[0] is the name it
// was invoked by (may be missing when argc is 0), argv[1] the container path.
// Prepares the process first (prepareProcess). Writes the listing to standard
// output and messages to standard error.
// Returns the exit status: 0 after a complete run, 1 after a usage error, a
// container that cannot be opened, or a write failure.
int runDriver(int argc, const char* const* argv);

}  // namespace d88unpack

#endif  // TOOL_DRIVER_H_
