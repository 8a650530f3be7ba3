/*
 * Starts the d88unpack program in a child process and gathers its exit status and output. Both
 * output streams go to files that the parent reads only after the child has ended, so no pipe can
 * fill and stall the program. The capture directory lasts until runTool() returns.
 */
#include "testing/run_tool.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "testing/d88_builder.h"
#include "testing/temp_dir.h"

namespace d88test {

std::string toolPath() { return D88UNPACK_TOOL_PATH; }

ToolRun runTool(const std::vector<std::string>& argv, const std::string& workDir,
                const std::string& stdoutPath,
                const std::vector<std::string>& environment) {
  const TempDir capture;
  const std::string outPath =
      stdoutPath.empty() ? capture.file("stdout") : stdoutPath;
  const std::string errPath = capture.file("stderr");

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const std::string program = toolPath();

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // Opened before chdir(), so a relative stdoutPath is taken from the caller's directory, not
    // from workDir.
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(workDir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const std::string& entry : environment) {
      // putenv() keeps the pointer itself, so the caller's strings must last until execv().
      putenv(const_cast<char*>(entry.c_str()));
    }
    execv(program.c_str(), args.data());
    _exit(127);
  }
  ToolRun run;
  int waitStatus = 0;
  // A child ended by a signal fails WIFEXITED, which leaves the status at its initial -1.
  if (pid > 0 && waitpid(pid, &waitStatus, 0) == pid && WIFEXITED(waitStatus)) {
    run.status = WEXITSTATUS(waitStatus);
  }
  const auto asText = [](const std::optional<Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  };
  if (stdoutPath.empty()) run.out = asText(readFile(outPath));
  run.err = asText(readFile(errPath));
  return run;
}

}  // namespace d88test
