// Long names: intact entries give the name; any break in the sequence or
// the checksum gives none, so the 8.3 name stands.
#include "tool/long_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/d88_builder.h"
#include "testing/fat_volume.h"

namespace d88unpack {
namespace {

using d88test::Bytes;

// The long-name entry holding units [13 (sequence - 1), 13 sequence) of
// `name` (ASCII here), with `checksum`.
Bytes part(const std::string& name, int sequence, bool last, uint8_t checksum) {
  // Byte offsets of the 13 UTF-16 units in a 32-byte entry; the gaps leave room for the sequence
  // byte (0), bytes 11 to 13 and bytes 26 and 27.
  static const int offsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  Bytes entry(32, 0);
  // Bit 0x40 marks the part that ends the name, which is stored first: part 2 of 2 gets 0x42.
  entry[0] = static_cast<uint8_t>(sequence | (last ? 0x40 : 0));
  entry[11] = 0x0F;
  entry[13] = checksum;
  for (int i = 0; i < 13; ++i) {
    const size_t at = static_cast<size_t>((sequence - 1) * 13 + i);
    // One 0 ends the name and 0xFFFF fills the rest: for 20 characters, part 2 holds characters 13
    // to 19, the 0 at 20 and five fill units.
    const uint16_t unit = at < name.size() ? static_cast<uint8_t>(name[at])
                                           : at == name.size() ? 0 : 0xFFFF;
    d88test::putLe16(entry, static_cast<size_t>(offsets[i]), unit);
  }
  return entry;
}

TEST(LongNameTest, IntactEntriesGiveTheName) {
  const std::string name = "A long file name.txt";  // two parts
  const Bytes shortEntry = d88test::directoryEntry("ALONGF~1", "TXT", 0x20, 2, 1);
  const uint8_t sum = shortNameChecksum(shortEntry.data());
  const struct {
    const char* what;
    // In the order they are added, which is disk order: highest sequence first.
    std::vector<Bytes> parts;
    std::string expected;
  } cases[] = {
      {"intact", {part(name, 2, true, sum), part(name, 1, false, sum)}, name},
      {"the first part missing", {part(name, 2, true, sum)}, ""},
      {"the part marked last missing", {part(name, 1, false, sum)}, ""},
      {"out of order", {part(name, 1, true, sum), part(name, 2, false, sum)}, ""},
      {"a checksum of another name", {part(name, 2, true, sum), part(name, 1, false, sum + 1)}, ""},
      {"both of another name", {part(name, 2, true, sum + 1), part(name, 1, false, sum + 1)}, ""},
      {"a part twice", {part(name, 2, true, sum), part(name, 2, false, sum),
                        part(name, 1, false, sum)}, ""},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so no parts carry over from the one before.
    LongNameEntries entries;
    for (const Bytes& p : c.parts) entries.add(p.data());
    EXPECT_EQ(entries.nameFor(shortEntry.data()), c.expected) << c.what;
  }
  // An unpaired surrogate is no name.
  Bytes broken = part("x", 1, true, sum);
  // Replaces the "x" with a high surrogate; the unit after it is the terminating 0, so no low half
  // follows. Sequence and checksum stay valid, leaving the character as the only reason for
  // refusal.
  d88test::putLe16(broken, 1, 0xD800);
  LongNameEntries entries;
  entries.add(broken.data());
  EXPECT_EQ(entries.nameFor(shortEntry.data()), "");
}

}  // namespace
}  // namespace d88unpack
