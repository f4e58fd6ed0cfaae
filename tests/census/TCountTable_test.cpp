#include "TCountTable.h"

#include <cstdint>
#include <map>
#include <random>

#include "TestSupport.h"

namespace {
struct TCount {
  using TKey = std::uint64_t;
  static std::uint64_t Word(TKey key) { return key; }
  TKey key;
  long count;
};

// Counts keys as a census does: a hit raises the count, a miss takes the empty
// slot, growing the table first when it would pass half full.
void Count(TCountTable<TCount>& table, std::uint64_t key) {
  if (TCount* last = table.LastHit(key)) {
    ++last->count;
    return;
  }
  TCount* slot = &table.Find(key);
  if (slot->key == key) {
    ++slot->count;
    return;
  }
  if (!table.HasRoom()) {
    table.Grow();
    slot = &table.Find(key);
  }
  table.Take(*slot, TCount{key, 1});
}

TEST(CountTable, CountsEveryKeyExactlyThroughGrowthAndStaysAtMostHalfFull) {
  // Keys that differ only in their high bits, as doubles do, in runs (the cache)
  // and scattered (probing), from a table of two slots up.
  struct Case {
    const char* name;
    std::uint64_t step;
  };
  const Case cases[] = {{"high bits", std::uint64_t{1} << 52}, {"low bits", 1}, {"every bit", 0x9E3779B97F4A7C15ull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCountTable<TCount> table(2);
    std::map<std::uint64_t, long> expected;
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
      const std::uint64_t key = (random() % 3000 + 1) * c.step;
      const int run = static_cast<int>(random() % 4) + 1;
      for (int k = 0; k < run; ++k) {
        Count(table, key);
        ++expected[key];
      }
    }
    std::map<std::uint64_t, long> counted;
    table.ForEach([&counted](const TCount& slot) { EXPECT_TRUE(counted.emplace(slot.key, slot.count).second); });
    EXPECT_EQ(counted, expected);
    EXPECT_EQ(table.Used(), expected.size());
    EXPECT_LE(2 * table.Used(), table.Slots());
  }
}

TEST(CountTable, TheLastHitNamesOnlyTheKeyFoundOrTakenLastAndNothingAfterGrowth) {
  TCountTable<TCount> table(8);
  table.Take(table.Find(5), TCount{5, 1});
  table.Take(table.Find(9), TCount{9, 1});
  EXPECT_EQ(table.LastHit(5), nullptr);
  ASSERT_NE(table.LastHit(9), nullptr);
  EXPECT_EQ(table.LastHit(9)->count, 1);
  table.Find(5);
  ASSERT_NE(table.LastHit(5), nullptr);
  EXPECT_EQ(table.LastHit(9), nullptr);
  table.Grow();
  EXPECT_EQ(table.LastHit(5), nullptr);
  EXPECT_EQ(table.Find(5).count, 1);
}
}  // namespace
