// d88pack: writes a D88 container of sector images, blank disks and the
// images of other containers.
#include "tool/pack_driver.h"

int main(int argc, char** argv) { return d88unpack::runPackDriver(argc, argv); }
