// What tests must know of the system they run on.
//
// Tests that need what only POSIX systems have (pipes, FIFOs, sockets and
// device nodes at names, symbolic links, closed descriptors, broken pipes,
// resource limits, /dev/full) compile their bodies where D88TEST_POSIX is 1;
// elsewhere D88TEST_SKIP_UNLESS_POSIX() skips them and the run says so.
#ifndef TESTING_SYSTEM_DIFFERENCES_H_
#define TESTING_SYSTEM_DIFFERENCES_H_

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#define D88TEST_POSIX 0
#define D88TEST_SKIP_UNLESS_POSIX() GTEST_SKIP() << "POSIX only"
#else
#define D88TEST_POSIX 1
#define D88TEST_SKIP_UNLESS_POSIX() static_cast<void>(0)
#endif

namespace d88test {

// Whether the tool runs on Windows, which always converts the names of the
// files it creates and refuses the names Windows reserves.
constexpr bool kWindows = !D88TEST_POSIX;

// The name of a file extracted without -u: the stored bytes on POSIX
// systems, their UTF-8 form (given as `utf8`) on Windows.
inline std::string extractedName(const std::string& stored, const std::string& utf8) {
  return kWindows ? utf8 : stored;
}

}  // namespace d88test

#endif  // TESTING_SYSTEM_DIFFERENCES_H_
