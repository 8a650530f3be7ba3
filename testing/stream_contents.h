// What a test wrote into a temporary stream.
#ifndef TESTING_STREAM_CONTENTS_H_
#define TESTING_STREAM_CONTENTS_H_

#include <cstdio>
#include <string>

namespace d88test {

// Everything in `stream` (a std::tmpfile()) from its start; leaves the
// stream positioned at its end.
inline std::string streamContents(std::FILE* stream) {
  std::string text;
  std::rewind(stream);
  for (int c; (c = std::fgetc(stream)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

}  // namespace d88test

#endif  // TESTING_STREAM_CONTENTS_H_
