#include "TKeySort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {
std::uint64_t Identity(std::uint64_t key) { return key; }

TEST(KeySort, SortsLikeStdSortOnOneThreadAndOnTwo) {
  // Random keys with many repeats, keys that differ only in high or only in low
  // digits, and the order keys of both zeros, around the two-thread threshold.
  std::mt19937_64 random(12345);
  const auto orderKey = [](double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
  };
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t parallelFrom;
    unsigned threads;
  };
  const Case cases[] = {
      {"empty", 0, 2, 2},
      {"one", 1, 2, 2},
      {"two on two threads", 2, 2, 2},
      {"odd on two threads", 1001, 2, 2},
      {"many on two threads", 200001, 1000, 2},
      {"many on three threads", 200001, 1000, 3},
      {"many on eight threads", 200003, 1000, 8},
      {"just below the threshold", 999, 1000, 2},
      {"at the threshold", 1000, 1000, 2},
      {"long enough to be split on one thread", 600001, 1000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint64_t> keys;
    for (std::size_t i = 0; i < c.size; ++i) {
      switch (i % 5) {
        case 0:
          keys.push_back(random());
          break;
        case 1:
          keys.push_back(random() % 7);
          break;
        case 2:
          keys.push_back((random() % 5) << 58);
          break;
        case 3:
          keys.push_back(orderKey(i % 2 == 0 ? 0.0 : -0.0));
          break;
        default:
          keys.push_back(orderKey(std::uniform_real_distribution<double>(-1000, 1000)(random)));
          break;
      }
    }
    std::vector<std::uint64_t> expected = keys;
    std::sort(expected.begin(), expected.end());
    TKeySort::Sort(keys, Identity, c.threads, c.parallelFrom);
    EXPECT_EQ(keys, expected);
  }
}

TEST(KeySort, SortsLongListsWhoseKeysShareHighDigits) {
  // Keys of one narrow range, as a bucket of spilled keys holds, whose highest
  // digits are all alike; keys that differ in the lowest digit only; all equal.
  std::mt19937_64 random(99);
  const std::vector<std::uint64_t (*)(std::mt19937_64&)> makes = {
      [](std::mt19937_64& r) { return (std::uint64_t{0xAB} << 56) | (r() >> 20); },
      [](std::mt19937_64& r) { return (std::uint64_t{0xAB} << 56) | (r() & 0xFF); },
      [](std::mt19937_64&) { return std::uint64_t{0xAB} << 56; },
  };
  for (const auto make : makes) {
    std::vector<std::uint64_t> keys(600001);
    for (auto& key : keys) key = make(random);
    std::vector<std::uint64_t> expected = keys;
    std::sort(expected.begin(), expected.end());
    TKeySort::Sort(keys, Identity);
    ASSERT_EQ(keys, expected);
  }
}

TEST(KeySort, SortsShortListsOfEveryShapeLikeStdSort) {
  // Lists short enough to be spread over slots by their keys: keys spread evenly,
  // bunched behind one far key (one crowded slot), spanning fewer values than
  // the list has items, spanning all 64 bits, and all equal.
  std::mt19937_64 random(4242);
  struct Case {
    const char* name;
    std::size_t size;
    std::uint64_t (*make)(std::mt19937_64&, std::size_t);
  };
  const Case cases[] = {
      {"even", 3000, [](std::mt19937_64& r, std::size_t) { return r() >> 20; }},
      {"bunched behind a far key", 3000,
       [](std::mt19937_64& r, std::size_t i) { return i == 7 ? std::uint64_t{1} << 63 : 1000 + r() % 100; }},
      {"narrow", 5000, [](std::mt19937_64& r, std::size_t) { return 77 + r() % 100; }},
      {"all 64 bits", 2000,
       [](std::mt19937_64& r, std::size_t i) { return i % 3 == 0   ? ~std::uint64_t{0}
                                                      : i % 3 == 1 ? 0
                                                                   : r(); }},
      {"equal", 1000, [](std::mt19937_64&, std::size_t) { return std::uint64_t{5}; }},
      {"largest spread", 8192, [](std::mt19937_64& r, std::size_t) { return r() % 20000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint64_t> keys;
    for (std::size_t i = 0; i < c.size; ++i) keys.push_back(c.make(random, i));
    std::vector<std::uint64_t> expected = keys;
    std::sort(expected.begin(), expected.end());
    TKeySort::Sort(keys, Identity);
    EXPECT_EQ(keys, expected);
  }
}

TEST(KeySort, SortsListsOfSortedRunsLikeStdSort) {
  // Sorted runs put one after the other, as counts read off in order come: one
  // run, a few, an odd number, the most that are merged and one more, runs that
  // overlap or not, with repeats across them.
  std::mt19937_64 random(777);
  for (std::size_t runs : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}, std::size_t{65}}) {
    for (bool overlapping : {false, true}) {
      SCOPED_TRACE(std::to_string(runs) + (overlapping ? " overlapping" : " apart"));
      std::vector<std::uint64_t> keys;
      for (std::size_t r = 0; r < runs; ++r) {
        std::vector<std::uint64_t> run(1 + random() % 3000);
        const std::uint64_t base = overlapping ? 0 : (runs - r) << 40;
        for (auto& k : run) k = base + random() % (overlapping ? 5000 : std::uint64_t{1} << 40);
        std::sort(run.begin(), run.end());
        keys.insert(keys.end(), run.begin(), run.end());
      }
      std::vector<std::uint64_t> expected = keys;
      std::sort(expected.begin(), expected.end());
      TKeySort::Sort(keys, Identity);
      EXPECT_EQ(keys, expected);
    }
  }
}

TEST(KeySort, SortsRecordsByTheirKeyKeepingThemWhole) {
  // Records of one key may come in any order, but each keeps its payload.
  struct Record {
    std::uint64_t key;
    long payload;
  };
  std::vector<Record> records;
  for (long i = 0; i < 5000; ++i) records.push_back(Record{static_cast<std::uint64_t>((i * 7919) % 613) << 40, i});
  const std::vector<Record> original = records;
  TKeySort::Sort(
      records, [](const Record& r) { return r.key; }, 2, 100);
  ASSERT_EQ(records.size(), original.size());
  std::vector<bool> seen(original.size(), false);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) {
      EXPECT_LE(records[i - 1].key, records[i].key) << i;
    }
    const Record& r = records[i];
    ASSERT_GE(r.payload, 0);
    ASSERT_LT(r.payload, 5000);
    EXPECT_EQ(r.key, original[static_cast<std::size_t>(r.payload)].key);
    EXPECT_FALSE(seen[static_cast<std::size_t>(r.payload)]);
    seen[static_cast<std::size_t>(r.payload)] = true;
  }
}
}  // namespace
