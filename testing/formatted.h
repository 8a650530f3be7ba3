// The texts the tests expect: a message of tool/messages.h filled in as the
// program fills it, and the bytes of a string.
#ifndef TESTING_FORMATTED_H_
#define TESTING_FORMATTED_H_

#include <cstdio>
#include <string>

#include "testing/d88_builder.h"

namespace d88test {

// `format` filled with `args` by snprintf, as the program prints it (512
// bytes at the most).
template <typename... Args>
std::string formatted(const char* format, Args... args) {
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// The bytes of `s`.
inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace d88test

#endif  // TESTING_FORMATTED_H_
