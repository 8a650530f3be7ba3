// d88unpack: lists and extracts the root directory of every disk image in a
// D88 container.
#include "tool/driver.h"

int main(int argc, char** argv) { return d88unpack::runDriver(argc, argv); }
