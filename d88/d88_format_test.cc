/*
 * Pins down the two decoders that turn stored bytes into numbers: low byte first, 16-bit values
 * unsigned, 32-bit values signed.
 */
#include "d88/d88_format.h"

#include <gtest/gtest.h>

namespace d88 {
namespace {

TEST(D88FormatTest, ReadLe16IsUnsignedLittleEndian) {
  const struct {
    uint8_t bytes[2];
    uint16_t value;
  } cases[] = {
      {{0x00, 0x00}, 0},
      {{0x34, 0x12}, 0x1234},
      {{0xFF, 0xFF}, 65535},
      {{0x00, 0x80}, 0x8000},
  };
  for (const auto& c : cases) EXPECT_EQ(readLe16(c.bytes), c.value);
}

// The sign matters because D88Reader accepts negative image sizes and track offsets: FE FF FF FF
// has to give -2, not 4294967294.
TEST(D88FormatTest, ReadLe32IsSignedLittleEndian) {
  const struct {
    uint8_t bytes[4];
    int32_t value;
  } cases[] = {
      {{0x00, 0x00, 0x00, 0x00}, 0},
      {{0x78, 0x56, 0x34, 0x12}, 0x12345678},
      {{0xFF, 0xFF, 0xFF, 0x7F}, INT32_MAX},
      {{0x00, 0x00, 0x00, 0x80}, INT32_MIN},
      {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {{0xFE, 0xFF, 0xFF, 0xFF}, -2},
  };
  for (const auto& c : cases) EXPECT_EQ(readLe32(c.bytes), c.value);
}

TEST(D88FormatTest, ReadsUnalignedBytes) {
  // 0xAA only shifts the values by one byte and must not show in either result.
  const uint8_t bytes[] = {0xAA, 0x01, 0x02, 0x03, 0x04};
  EXPECT_EQ(readLe16(bytes + 1), 0x0201);
  EXPECT_EQ(readLe32(bytes + 1), 0x04030201);
}

}  // namespace
}  // namespace d88
