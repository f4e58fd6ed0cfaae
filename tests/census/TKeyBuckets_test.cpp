#include "TKeyBuckets.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "TestSupport.h"

namespace {
// The buckets read one after the other.
std::vector<std::uint64_t> ReadAll(const TKeyBuckets& buckets) {
  std::vector<std::uint64_t> keys;
  for (std::size_t b = 0; b < TKeyBuckets::kBuckets; ++b)
    keys.insert(keys.end(), buckets.Bucket(b).begin(), buckets.Bucket(b).end());
  return keys;
}

TEST(KeyBuckets, SortedBucketsReadAsOneSortedListWhateverTheSample) {
  // Samples that fit the keys, that cover only their low end (a file whose
  // values rise), that are tiny or full of repeats, and none at all; keys with
  // repeats and the extremes.
  std::mt19937_64 random(4242);
  std::vector<std::uint64_t> keys;
  for (int i = 0; i < 60000; ++i) keys.push_back(i % 3 == 0 ? random() % 1000 : random());
  keys.push_back(0);
  keys.push_back(~std::uint64_t{0} - 1);
  std::vector<std::uint64_t> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  struct Case {
    const char* name;
    std::vector<std::uint64_t> sample;
    bool bound;
  };
  const Case cases[] = {
      {"a fair sample", std::vector<std::uint64_t>(keys.begin(), keys.begin() + 5000), true},
      {"the low end only", std::vector<std::uint64_t>(sorted.begin(), sorted.begin() + 5000), true},
      {"three keys", {5, 1u << 20, 7}, true},
      {"one key repeated", std::vector<std::uint64_t>(300, 12345), true},
      {"an empty sample", {}, true},
      {"no bounds", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKeyBuckets buckets;
    if (c.bound) buckets.Bound(c.sample, static_cast<long long>(keys.size()));
    for (std::uint64_t key : keys) buckets.Add(key);
    ASSERT_EQ(buckets.Size(), keys.size());
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
      buckets.Sort(threads);
      EXPECT_EQ(ReadAll(buckets), sorted);
    }
    for (std::size_t rank : {std::size_t{0}, keys.size() / 3, keys.size() - 1})
      EXPECT_EQ(buckets.At(rank), sorted[rank]);
    // Every key lies in the bucket BucketOf names.
    for (std::size_t b = 0; b < TKeyBuckets::kBuckets; ++b)
      for (std::uint64_t key : buckets.Bucket(b)) ASSERT_EQ(buckets.BucketOf(key), b);
    buckets.Clear();
    EXPECT_EQ(buckets.Size(), 0u);
    EXPECT_EQ(buckets.BucketOf(~std::uint64_t{0} - 1), 0u);
  }
}

TEST(KeyBuckets, KeysOnAndBesideTheBoundsGoToTheirBuckets) {
  // Every bound, and the keys one below and one above it, for samples that set
  // all the bounds, some of them (the rest stay unused), or a handful; once again
  // after Clear and new bounds. A key one off its bucket shows in the sorted whole
  // and in the bucket it lies in.
  std::mt19937_64 random(99);
  for (std::size_t sampleSize : {std::size_t{4000}, std::size_t{200}, std::size_t{20}, std::size_t{3}}) {
    SCOPED_TRACE(sampleSize);
    TKeyBuckets buckets;
    for (int round = 0; round < 2; ++round) {
      std::vector<std::uint64_t> sample(sampleSize);
      for (auto& key : sample) key = random() >> (random() % 64);
      buckets.Bound(sample, 3 * static_cast<long long>(sampleSize));
      std::vector<std::uint64_t> keys = {0, TKeyBuckets::kEndMark - 1};
      for (std::uint64_t key : sample)
        for (std::uint64_t near : {key - 1, key, key + 1})
          if (near < TKeyBuckets::kEndMark) keys.push_back(near);
      for (std::uint64_t key : keys) buckets.Add(key);
      buckets.Sort(1);
      std::sort(keys.begin(), keys.end());
      EXPECT_EQ(ReadAll(buckets), keys);
      for (std::size_t b = 0; b < TKeyBuckets::kBuckets; ++b)
        for (std::uint64_t key : buckets.Bucket(b)) ASSERT_EQ(buckets.BucketOf(key), b);
      buckets.Clear();
    }
  }
}

TEST(KeyBuckets, AFairSampleSpreadsTheKeys) {
  std::mt19937_64 random(7);
  std::vector<std::uint64_t> keys(100000);
  for (auto& key : keys) key = random();
  TKeyBuckets buckets;
  buckets.Bound(std::vector<std::uint64_t>(keys.begin(), keys.begin() + 20000), 100000);
  for (std::uint64_t key : keys) buckets.Add(key);
  std::size_t largest = 0;
  for (std::size_t b = 0; b < TKeyBuckets::kBuckets; ++b) largest = std::max(largest, buckets.Bucket(b).size());
  // An even share is 390 keys.
  EXPECT_LT(largest, 4 * keys.size() / TKeyBuckets::kBuckets);
}

// A step runs before each bucket the caller's thread sorts; its throw ends the
// sort and is passed on, on one thread or several.
TEST(KeyBuckets, AThrowFromAStepStopsTheSort) {
  std::mt19937_64 random(11);
  std::vector<std::uint64_t> keys(50000);
  for (auto& key : keys) key = random();
  // On one thread at the fifth bucket; on several at the caller's first, the only
  // step whose place does not hang on how the threads share the buckets.
  for (unsigned threads : {1u, 2u, 3u}) {
    SCOPED_TRACE(threads);
    TKeyBuckets buckets;
    buckets.Bound(std::vector<std::uint64_t>(keys.begin(), keys.begin() + 5000), 50000);
    for (std::uint64_t key : keys) buckets.Add(key);
    const int last = threads == 1 ? 5 : 1;
    int steps = 0;
    EXPECT_THROWS_TEXT(buckets.Sort(threads,
                                    [&steps, last] {
                                      if (++steps == last) throw "stopped";
                                    }),
                       "stopped");
    EXPECT_EQ(steps, last);
  }
  // Without a throw, one thread takes a step before every bucket.
  TKeyBuckets buckets;
  buckets.Bound(std::vector<std::uint64_t>(keys.begin(), keys.begin() + 5000), 50000);
  for (std::uint64_t key : keys) buckets.Add(key);
  std::size_t steps = 0;
  buckets.Sort(1, [&steps] { ++steps; });
  EXPECT_EQ(steps, TKeyBuckets::kBuckets);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(ReadAll(buckets), keys);
}

TEST(KeyBuckets, ClearForgetsKeysNotYetPutAway) {
  // Keys added last wait to be put in their buckets; Clear drops them too.
  TKeyBuckets buckets;
  buckets.Bound({10, 20, 30}, 100);
  for (std::uint64_t key : {25u, 15u, 5u}) buckets.Add(key);
  EXPECT_EQ(buckets.Size(), 3u);
  buckets.Clear();
  EXPECT_EQ(buckets.Size(), 0u);
  buckets.Add(7);
  buckets.Sort(1);
  EXPECT_EQ(ReadAll(buckets), std::vector<std::uint64_t>{7});
}
}  // namespace
