// Runs the built d88unpack program as a user would, for end-to-end tests.
#ifndef TESTING_RUN_TOOL_H_
#define TESTING_RUN_TOOL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testing/d88_builder.h"

namespace d88test {

struct ToolRun {
  int status = -1;  // exit status; -1 when the program did not exit normally
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
};

// The whole of `run` as one text (status, standard output, standard error),
// so that a failed comparison shows all of it.
inline std::string everything(const ToolRun& run) {
  return "status " + std::to_string(run.status) + "\nout:\n" + run.out + "\nerr:\n" + run.err;
}

// How the program is started, beyond its arguments and working directory.
struct RunOptions {
  // Receives standard output instead of `out`, for runs whose output must go
  // to a particular file (a full device).
  std::string stdoutPath;
  // NAME=value entries set for the program on top of this process's own
  // (D88UNPACK, the tool's defaults, is never passed on but from here).
  std::vector<std::string> environment;
  // Standard input: these bytes through a pipe (at most 64 KB), or the null
  // device when unset.
  std::optional<Bytes> stdinBytes;
  // Descriptors the program is started without (0, 1, 2).
  std::vector<int> closedDescriptors;
  // The largest file the program may write, in bytes (RLIMIT_FSIZE, with
  // SIGXFSZ ignored so that such a write fails instead); none when negative.
  int64_t fileSizeLimit = -1;
  // Standard output is a pipe of 4 KB whose reader takes the first line
  // (into `out`) and then goes away.
  bool stdoutReaderLeavesAfterOneLine = false;
  // The program to run: the built d88unpack when empty.
  std::string program;
};

// Runs the d88unpack program with the argument vector `argv` (argv[0] is the
// invocation name the program sees; an empty vector runs it with none) in
// `workDir` and collects what it wrote. A run that takes longer than a minute
// is killed (status -1), so that a hang fails the test instead of stopping it.
ToolRun runTool(const std::vector<std::string>& argv, const std::string& workDir,
                const RunOptions& options = {});

// Runs "d88unpack OPTIONS CONTAINER NAMES..." in `workDir`, as runTool().
inline ToolRun runOn(const std::string& container, std::vector<std::string> options,
                     const std::string& workDir, const std::vector<std::string>& names = {}) {
  options.insert(options.begin(), "d88unpack");
  options.push_back(container);
  options.insert(options.end(), names.begin(), names.end());
  return runTool(options, workDir);
}

// As runOn(), with standard output written to the file `outPath` and given
// in `out` byte for byte as the program wrote it: what -p writes, whose
// line ends runTool() would otherwise give as the text streams' (LF for CR
// LF on Windows).
inline ToolRun runOnBytes(const std::string& container, std::vector<std::string> options,
                          const std::string& workDir, const std::string& outPath) {
  options.insert(options.begin(), "d88unpack");
  options.push_back(container);
  RunOptions toFile;
  toFile.stdoutPath = outPath;
  ToolRun result = runTool(options, workDir, toFile);
  const std::optional<Bytes> bytes = readFile(outPath);
  result.out = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  return result;
}

// Runs the built d88pack as runTool() runs d88unpack (argv[0] "d88pack").
ToolRun runPackTool(std::vector<std::string> arguments, const std::string& workDir,
                    RunOptions options = {});

// The path of the built program, and of the built d88pack.
std::string toolPath();
std::string packToolPath();

// `text` as it stands inside a JSON string the program prints: backslashes
// (Windows paths) and quotes escaped.
inline std::string jsonEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

inline ToolRun runPackTool(std::vector<std::string> arguments, const std::string& workDir,
                           RunOptions options) {
  arguments.insert(arguments.begin(), "d88pack");
  options.program = packToolPath();
  return runTool(arguments, workDir, options);
}

}  // namespace d88test

#endif  // TESTING_RUN_TOOL_H_
