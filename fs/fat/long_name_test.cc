// Long names: intact entries give the name; any break in the sequence or
// the checksum gives none, so the 8.3 name stands.
#include "fs/fat/long_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/d88_builder.h"
#include "testing/fat_volume.h"

namespace d88fs {
namespace fat {
namespace {

using d88test::Bytes;
using d88test::longNameEntry;

TEST(LongNameTest, IntactEntriesGiveTheName) {
  // The 20 characters fill part 1 with 13 and leave 7 for part 2.
  const std::string name = "A long file name.txt";  // two parts
  const Bytes shortEntry = d88test::directoryEntry("ALONGF~1", "TXT", 0x20, 2, 1);
  const uint8_t sum = shortNameChecksum(shortEntry.data());
  // The breaks are caught at different points. add() drops a part that is out of turn or differs
  // in checksum from the part marked last; a repeated part 2 comes when 1 is expected, and the
  // part 1 after it is then refused as well. Where both parts carry the same wrong checksum they
  // agree with each other, so only nameFor() can tell, by comparing with the 8.3 entry.
  const struct {
    const char* what;
    std::vector<Bytes> parts;
    std::string expected;
  } cases[] = {
      {"intact", {longNameEntry(name, 2, true, sum), longNameEntry(name, 1, false, sum)}, name},
      {"the first part missing", {longNameEntry(name, 2, true, sum)}, ""},
      {"the part marked last missing", {longNameEntry(name, 1, false, sum)}, ""},
      {"out of order", {longNameEntry(name, 1, true, sum), longNameEntry(name, 2, false, sum)}, ""},
      {"a checksum of another name", {longNameEntry(name, 2, true, sum), longNameEntry(name, 1, false, sum + 1)}, ""},
      {"both of another name", {longNameEntry(name, 2, true, sum + 1), longNameEntry(name, 1, false, sum + 1)}, ""},
      {"a part twice", {longNameEntry(name, 2, true, sum), longNameEntry(name, 2, false, sum),
                        longNameEntry(name, 1, false, sum)}, ""},
  };
  for (const auto& c : cases) {
    LongNameEntries entries;
    for (const Bytes& p : c.parts) entries.add(p.data());
    EXPECT_EQ(entries.nameFor(shortEntry.data()), c.expected) << c.what;
  }
  // An unpaired surrogate is no name.
  Bytes broken = longNameEntry("x", 1, true, sum);
  // The checksum still matches the 8.3 entry, so it is the surrogate test in nameFor() that
  // refuses the name.
  d88test::putLe16(broken, 1, 0xD800);
  LongNameEntries entries;
  entries.add(broken.data());
  EXPECT_EQ(entries.nameFor(shortEntry.data()), "");
}

}  // namespace
}  // namespace fat
}  // namespace d88fs
