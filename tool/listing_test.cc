// How the JSON listing writes what the file systems give it.
#include "tool/listing.h"

#include <gtest/gtest.h>

namespace d88unpack {
namespace {

// Each type of a file system's field, as the JSON objects write it.
TEST(ListingTest, FieldValuesAsJson) {
  const struct {
    d88fs::FieldValue value;
    const char* json;
  } cases[] = {
      {d88fs::IntegerValue{0}, "0"},
      {d88fs::IntegerValue{-1}, "-1"},
      {d88fs::IntegerValue{4294967296}, "4294967296"},
      // Addresses are numbers, as Hu-BASIC's have always been given.
      {d88fs::AddressValue{0x3000}, "12288"},
      {d88fs::AddressValue{0xFFFF}, "65535"},
      {d88fs::FlagValue{true}, "true"},
      {d88fs::FlagValue{false}, "false"},
      {d88fs::TextValue{""}, "\"\""},
      {d88fs::TextValue{"A \"B\" \\ \x01"}, "\"A \\\"B\\\" \\\\ \\u0001\""},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonValue(c.value), c.json);
}

}  // namespace
}  // namespace d88unpack
