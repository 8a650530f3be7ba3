#include "tool/wide_arguments.h"

#include <windows.h>

#include <string>
#include <vector>

namespace d88unpack {

int runWithUtf8Arguments(int argc, wchar_t** argv, int (*run)(int, const char* const*)) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(static_cast<size_t>(size > 0 ? size : 1), '\0');
    if (size > 0) {
      WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, &argument[0], size, nullptr, nullptr);
    }
    argument.pop_back();  // the terminating zero
    arguments.push_back(argument);
  }
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);
  return run(argc, pointers.data());
}

}  // namespace d88unpack
