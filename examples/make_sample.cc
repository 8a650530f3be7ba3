// Writes the sample container to the path given as its argument.
#include <cstdio>

#include "examples/sample_container.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s OUTPUT.d88\n", argc > 0 ? argv[0] : "");
    return 1;
  }
  d88test::writeFile(argv[1], d88test::sampleContainer());
  return 0;
}
