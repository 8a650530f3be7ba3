// The chain walk the file systems of 2D disks share: where each kind of
// end is found, and what is visited before it.
#include "fs/two_d.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace d88fs {
namespace {

// Rules of the N88-BASIC kind over 10 clusters: 0xC1 to 0xC8 end a file
// with that many records used, 0xFF is free, anything else the next cluster.
ClusterLink link(uint8_t value) {
  if (value == 0xFF) return {};
  if (value >= 0xC1 && value <= 0xC8) return {ClusterLink::kLast, 0, value - 0xC0};
  return {ClusterLink::kNext, value, 8};
}

struct WalkCase {
  const char* name;
  uint32_t start;
  // The visitor wants no more once it has seen this many clusters.
  size_t wanted;
  ChainEnd end;
  std::vector<uint32_t> visited;
  std::vector<int32_t> records;
};

TEST(WalkChainTest, EndsWhereTheRulesSay) {
  std::array<uint8_t, 256> fat{};
  fat.fill(0xFF);
  fat[1] = 2, fat[2] = 3, fat[3] = 0xC3;  // 1 -> 2 -> 3, 3 records in 3
  fat[4] = 5, fat[5] = 4;                 // a loop
  fat[6] = 12;                            // off the 10 clusters
  fat[7] = 8;                             // into a free cluster
  // A cluster no FAT byte can name is off the disk whatever the rules say.
  const auto onDisk = [](uint32_t cluster) { return cluster < 10 || cluster >= 256; };
  const WalkCase cases[] = {
      {"to the end mark", 1, 99, ChainEnd::kLast, {1, 2, 3}, {8, 8, 3}},
      {"the end mark even when no more is wanted", 3, 1, ChainEnd::kLast, {3}, {3}},
      {"back to a passed cluster", 4, 99, ChainEnd::kPassed, {4, 5}, {8, 8}},
      {"off the disk", 6, 99, ChainEnd::kOffDisk, {6}, {8}},
      {"a start off the disk", 10, 99, ChainEnd::kOffDisk, {}, {}},
      {"a start no byte can name", 300, 99, ChainEnd::kOffDisk, {}, {}},
      {"into a free cluster, left unvisited", 7, 99, ChainEnd::kBroken, {7}, {8}},
      {"stopped before the next is checked", 6, 1, ChainEnd::kStopped, {6}, {8}},
      {"stopped in a chain", 1, 2, ChainEnd::kStopped, {1, 2}, {8, 8}},
  };
  for (const WalkCase& c : cases) {
    std::vector<uint32_t> visited;
    std::vector<int32_t> records;
    const ChainEnd end = walkChain(fat.data(), c.start, onDisk, link,
                                   [&](uint32_t cluster, int32_t count) {
                                     visited.push_back(cluster);
                                     records.push_back(count);
                                     return visited.size() < c.wanted;
                                   });
    EXPECT_EQ(end, c.end) << c.name;
    EXPECT_EQ(visited, c.visited) << c.name;
    EXPECT_EQ(records, c.records) << c.name;
  }
}

}  // namespace
}  // namespace d88fs
