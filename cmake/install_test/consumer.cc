// Lists the images of a container and the sector IDs of each one's track
// slot 1, through the installed reader library alone.
#include <d88/d88_reader.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  d88::D88Reader reader;
  if (!reader.open(argv[1])) return 1;
  std::printf("images %d\n", static_cast<int>(reader.imageCount()));
  for (int32_t i = 0; i < reader.imageCount(); ++i) {
    if (!reader.selectImage(i)) return 1;
    uint8_t ids[4 * 8];
    const int32_t stored = reader.readIds(1, ids, sizeof ids);
    std::printf("%s:", reader.imageName());
    for (int32_t at = 0; at < stored; at += 4) {
      std::printf(" %d/%d/%d/%d", ids[at], ids[at + 1], ids[at + 2], ids[at + 3]);
    }
    std::printf("\n");
  }
  return 0;
}
