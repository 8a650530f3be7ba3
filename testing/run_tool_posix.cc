/*
 * Runs a program in a forked child under the conditions RunOptions asks for, and collects its
 * status and output. The parent prepares paths and pipes before the fork; the child sets up
 * descriptors, environment and limits, then becomes the program. The parent meanwhile drops its
 * copies of the pipe ends, takes the first line if asked to, and waits for the child before it
 * reads the captured files.
 */
#include "testing/run_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "testing/temp_dir.h"

namespace d88test {

std::string toolPath() { return D88UNPACK_TOOL_PATH; }
std::string packToolPath() { return D88PACK_TOOL_PATH; }

namespace {

// Reads from `descriptor` until a line end or the end; returns what was read.
std::string readFirstLine(int descriptor) {
  std::string line;
  char buffer[256];
  while (line.find('\n') == std::string::npos) {
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got <= 0) break;
    line.append(buffer, static_cast<size_t>(got));
  }
  return line.substr(0, line.find('\n') + 1);
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& argv, const std::string& workDir,
                const RunOptions& options) {
  const TempDir capture;
  const std::string outPath =
      options.stdoutPath.empty() ? capture.file("stdout") : options.stdoutPath;
  const std::string errPath = capture.file("stderr");

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const std::string program = options.program.empty() ? toolPath() : options.program;

  int inPipe[2] = {-1, -1};
  if (options.stdinBytes) {
    if (pipe(inPipe) != 0) std::abort();
    const Bytes& bytes = *options.stdinBytes;
    // Nothing reads from the pipe yet, so the bytes must fit its buffer or this write would block
    // for good.
    if (write(inPipe[1], bytes.data(), bytes.size()) !=
        static_cast<ssize_t>(bytes.size())) {
      std::abort();
    }
    // With no write end left open, the program meets the end of its input after these bytes.
    close(inPipe[1]);
  }
  int outPipe[2] = {-1, -1};
  if (options.stdoutReaderLeavesAfterOneLine) {
    if (pipe(outPipe) != 0) std::abort();
    // A small buffer makes longer output wait for the reader, so that later writes meet the closed
    // pipe instead of fitting into the larger default buffer.
    fcntl(outPipe[1], F_SETPIPE_SZ, 4096);
  }

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = options.stdinBytes ? inPipe[0] : ::open("/dev/null", O_RDONLY);
    const int out = options.stdoutReaderLeavesAfterOneLine
                        ? outPipe[1]
                        : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(workDir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // A read end left open in the child would keep the output pipe from ever breaking. Numbers up
    // to 2 are spared because they are the standard streams themselves; an unused pipe's -1 is
    // skipped too.
    for (const int descriptor : {in, out, err, outPipe[0]}) {
      if (descriptor > 2) close(descriptor);
    }
    // This has to follow the dup2() calls, which would open these descriptors again.
    for (const int descriptor : options.closedDescriptors) close(descriptor);
    // The tool's defaults are the test's to give.
    unsetenv("D88UNPACK");
    for (const std::string& entry : options.environment) {
      putenv(const_cast<char*>(entry.c_str()));
    }
    if (options.fileSizeLimit >= 0) {
      const rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit),
                            static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_IGN);
    }
    // A pending alarm survives execv(); SIGALRM then ends the program, WIFEXITED is false and the
    // status stays -1.
    alarm(60);
    execv(program.c_str(), args.data());
    _exit(127);
  }
  if (options.stdinBytes) close(inPipe[0]);
  ToolRun run;
  if (options.stdoutReaderLeavesAfterOneLine) {
    // While the parent held this write end, a program that ended without a line end would leave
    // readFirstLine() waiting forever. Reading and closing come before waitpid(), since the
    // program may be blocked on a full pipe.
    close(outPipe[1]);
    run.out = readFirstLine(outPipe[0]);
    close(outPipe[0]);
  }
  int waitStatus = 0;
  if (pid > 0 && waitpid(pid, &waitStatus, 0) == pid && WIFEXITED(waitStatus)) {
    run.status = WEXITSTATUS(waitStatus);
  }
  const auto asText = [](const std::optional<Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  };
  if (options.stdoutPath.empty() && !options.stdoutReaderLeavesAfterOneLine) {
    run.out = asText(readFile(outPath));
  }
  run.err = asText(readFile(errPath));
  return run;
}

}  // namespace d88test
