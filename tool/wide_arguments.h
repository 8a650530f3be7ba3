// Windows entry points: the command line is read as UTF-16, whatever the
// system's code page, and handed on as UTF-8.
#ifndef TOOL_WIDE_ARGUMENTS_H_
#define TOOL_WIDE_ARGUMENTS_H_

namespace d88unpack {

// Runs `run` over the `argc` wide arguments of `argv`, each converted to
// UTF-8 (an argument that does not convert is given empty), and returns its
// status.
int runWithUtf8Arguments(int argc, wchar_t** argv, int (*run)(int, const char* const*));

}  // namespace d88unpack

#endif  // TOOL_WIDE_ARGUMENTS_H_
