// Starting the built program on Windows (and under Wine): CreateProcessW with
// standard handles on files, and a minute before the run is ended.
#include <windows.h>

#include <cstdlib>

#include "testing/run_tool.h"
#include "testing/temp_dir.h"

namespace d88test {

std::string toolPath() { return D88UNPACK_TOOL_PATH; }
std::string packToolPath() { return D88PACK_TOOL_PATH; }

namespace {

std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], size);
  return wide;
}

// One argument as the C runtime's parser reads it back: quoted, with the
// backslashes before a quote doubled.
std::wstring quoted(const std::wstring& argument) {
  std::wstring result = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    result += c;
  }
  result.append(2 * backslashes, L'\\');
  return result + L"\"";
}

HANDLE inheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES security = {sizeof security, nullptr, TRUE};
  return CreateFileW(widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &security, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The text streams end lines with CR LF; they are compared with LF. A bare
// LF is left, so that a comparison shows it.
std::string withLineFeeds(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result += text[i];
  }
  return result;
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& argv, const std::string& workDir,
                const RunOptions& options) {
  // What only POSIX systems have; the tests that need it are POSIX-only.
  if (argv.empty() || !options.closedDescriptors.empty() || options.fileSizeLimit >= 0 ||
      options.stdoutReaderLeavesAfterOneLine) {
    std::abort();
  }
  const TempDir capture;
  const std::string outPath =
      options.stdoutPath.empty() ? capture.file("stdout") : options.stdoutPath;
  const std::string errPath = capture.file("stderr");
  const std::string inPath = capture.file("stdin");
  if (options.stdinBytes) writeFile(inPath, *options.stdinBytes);

  const HANDLE in = options.stdinBytes ? inheritable(inPath, GENERIC_READ, OPEN_EXISTING)
                                       : inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);

  std::wstring commandLine;
  for (const std::string& argument : argv) {
    if (!commandLine.empty()) commandLine += L' ';
    commandLine += quoted(widen(argument));
  }
  // This process's environment with the entries asked for on top.
  std::wstring environment;
  const wchar_t* const current = GetEnvironmentStringsW();
  for (const wchar_t* entry = current; *entry != L'\0'; entry += wcslen(entry) + 1) {
    // The tool's defaults are the test's to give.
    if (_wcsnicmp(entry, L"D88UNPACK=", 10) == 0) continue;
    environment += entry;
    environment += L'\0';
  }
  FreeEnvironmentStringsW(const_cast<wchar_t*>(current));
  for (const std::string& entry : options.environment) {
    environment += widen(entry);
    environment += L'\0';
  }
  environment += L'\0';

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process = {};
  ToolRun run;
  // Under Wine a process now and then fails to start at all; that is the
  // emulator's, not the program's, so the start is tried again.
  bool started = false;
  DWORD startError = 0;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) Sleep(200);
    const std::string program = options.program.empty() ? toolPath() : options.program;
    started = CreateProcessW(widen(program).c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT, &environment[0],
                             widen(workDir).c_str(), &startup, &process) != 0;
    if (!started) startError = GetLastError();
  }
  if (started) {
    DWORD status = 0;
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
    } else if (GetExitCodeProcess(process.hProcess, &status)) {
      run.status = static_cast<int>(status);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  const auto asText = [](const std::optional<Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  };
  if (options.stdoutPath.empty()) run.out = withLineFeeds(asText(readFile(outPath)));
  run.err = withLineFeeds(asText(readFile(errPath)));
  if (!started) run.err = "the program did not start: error " + std::to_string(startError);
  return run;
}

}  // namespace d88test
