// Runs the built d88unpack program as a user would, for end-to-end tests.
#ifndef TESTING_RUN_TOOL_H_
#define TESTING_RUN_TOOL_H_

#include <string>
#include <vector>

namespace d88test {

struct ToolRun {
  int status = -1;  // exit status; -1 when the program did not exit normally
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
};

// Runs the d88unpack program with the argument vector `argv` (argv[0] is the
// invocation name the program sees; an empty vector runs it with none) in
// `workDir`, with no standard input, and collects what it wrote.
// `stdoutPath`, when not empty, receives standard output instead (out is then
// empty), for runs whose output must go to a particular file. `environment`
// holds NAME=value entries set for the program on top of this process's own.
ToolRun runTool(const std::vector<std::string>& argv, const std::string& workDir,
                const std::string& stdoutPath = "",
                const std::vector<std::string>& environment = {});

// The path of the built program.
std::string toolPath();

}  // namespace d88test

#endif  // TESTING_RUN_TOOL_H_
