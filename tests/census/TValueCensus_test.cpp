#include "TValueCensus.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "TKeySort.h"
#include "TestSupport.h"

namespace {
using Counts = std::vector<std::pair<double, long>>;

Counts Walk(TValueCensus& census) {
  Counts counts;
  census.ForEachAscending([&counts](double value, long count) { counts.emplace_back(value, count); });
  return counts;
}

TEST(ValueCensus, CountsExactlyAcrossTheTableTheSpillAndCountedSpills) {
  // Far more distinct values than the table holds, negative and positive: single
  // cells and counts of several cells arrive before and after it fills, and the
  // early values keep coming back.
  // A table of 1024 slots holds 512 values.
  TValueCensus census(1 << 10);
  std::map<double, long> expected;
  const auto add = [&](double value, long count) {
    census.Add(value, count, TCellPlace{});
    expected[value] += count;
  };
  for (long i = 0; i < 20000; ++i) {
    add((i % 2 == 0 ? -1.0 : 1.0) * (static_cast<double>(i) * 0.37 + 0.5), 1);
    add(static_cast<double>(i % 300) + 0.25, 1);
    if (i % 7 == 0) add(static_cast<double>(i) * 1.5 + 0.125, 3);
  }
  EXPECT_EQ(Walk(census), Counts(expected.begin(), expected.end()));
}

TEST(ValueCensus, CountsExactlyWhenATableOfNewValuesStopsGrowingEarly) {
  // Values that never come again first, enough to stop the table's growth long
  // before its largest size; then a new set of values that come many times, and
  // the first values once more.
  TValueCensus census;
  std::map<double, long> expected;
  const auto add = [&](double value) {
    census.Add(value, TCellPlace{});
    ++expected[value];
  };
  for (long i = 0; i < 40000; ++i) add(static_cast<double>(i) * 0.731 - 9000.5);
  for (int round = 0; round < 5; ++round)
    for (long i = 0; i < 30000; ++i) add(static_cast<double>((i * 7919) % 30000) * 1.25 + 0.0625);
  for (long i = 0; i < 40000; i += 3) add(static_cast<double>(i) * 0.731 - 9000.5);
  EXPECT_EQ(Walk(census), Counts(expected.begin(), expected.end()));
}

TEST(ValueCensus, AHintOfTheCellsToComeChangesNoCount) {
  // No hint, a hint too small, an exact one, and one beyond any vector's size.
  const long long hints[] = {0, 100, 6000, 1LL << 62};
  Counts reference;
  for (long long hint : hints) {
    SCOPED_TRACE(hint);
    TValueCensus census(1 << 10);
    census.ExpectCells(hint);
    for (long i = 0; i < 6000; ++i) census.Add(static_cast<double>((i * 7919) % 5000) - 2500.5, TCellPlace{});
    const Counts counts = Walk(census);
    ASSERT_EQ(counts.size(), 5000u);
    if (reference.empty()) reference = counts;
    EXPECT_EQ(counts, reference);
  }
}

TEST(ValueCensus, CountsExactlyWhenTheSpillIsSortedOnTwoThreads) {
  // Enough distinct values past the full table for the two-thread sort, with
  // repeats and both zeros among them.
  const long cells = static_cast<long>(TValueCensus::kMaxSlots / 2 + TKeySort::kParallelFrom + 5000);
  std::mt19937_64 random(99);
  std::uniform_real_distribution<double> uniform(-1000, 1000);
  std::vector<double> values;
  TValueCensus census;
  for (long i = 0; i < cells; ++i) {
    const double value = i % 1000 == 0 ? (i % 2000 == 0 ? -0.0 : 0.0) : i % 7 == 0 ? 0.5 : uniform(random);
    values.push_back(value);
    census.Add(value, TCellPlace{i, 0});
  }
  std::sort(values.begin(), values.end());
  Counts expected;
  for (double value : values) {
    if (!expected.empty() && expected.back().first == value)
      ++expected.back().second;
    else
      expected.emplace_back(value, 1);
  }
  const Counts counts = Walk(census);
  EXPECT_EQ(counts, expected);
  // The first zero, at column 0, is negative.
  const auto zero = std::find_if(counts.begin(), counts.end(), [](const auto& c) { return c.first == 0; });
  ASSERT_NE(zero, counts.end());
  EXPECT_TRUE(std::signbit(zero->first));
}

TEST(ValueCensus, ZeroTakesTheFormOfTheFirstInColumnMajorOrderAndNaNIsLeftOut) {
  TValueCensus census;
  const double nan = std::nan("");
  census.Add(0.0, 2, TCellPlace{3, 0});  // two cells, the first at column 3, row 0
  census.Add(-0.0, 1, TCellPlace{2, 9});
  census.Add(nan, TCellPlace{});
  census.Add(-1e300, TCellPlace{1, 0});
  const Counts counts = Walk(census);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0], std::make_pair(-1e300, 1L));
  EXPECT_EQ(counts[1].second, 3);
  EXPECT_TRUE(std::signbit(counts[1].first));
  EXPECT_EQ(census.NaNCount(), 1);
}
TEST(ValueCensus, StretchesOfSeveralCensusesMakeUpTheirWalk) {
  // Three censuses of one grid's parts, with the table, the spill, counted runs
  // and zeros (one -0, first column by column, in the second): the stretches,
  // walked one after the other, must give the walk of all together, whatever
  // their number; each stretch's Items() bounds its walk.
  const auto fill = [](TValueCensus& census, long seed, long firstColumn) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(-50, 50);
    for (long i = 0; i < 3000; ++i) {
      const double zero = seed == 2 && i == 0 ? -0.0 : 0.0;
      const double value = i % 97 == 0 ? zero : i % 5 == 0 ? 0.5 * (i % 40) : uniform(random);
      census.Add(value, i % 3 == 0 ? 4 : 1, TCellPlace{firstColumn + i, 0});
    }
  };
  // The parts, counted, and the censuses to walk.
  const auto count = [&fill](std::vector<std::unique_ptr<TValueCensus>>& parts) {
    const long seedsAndColumns[][2] = {{1, 10}, {2, 0}, {3, 20}};
    std::vector<TValueCensus*> censuses;
    for (const auto& [seed, firstColumn] : seedsAndColumns) {
      parts.push_back(std::make_unique<TValueCensus>(1 << 10));
      fill(*parts.back(), seed, firstColumn);
      censuses.push_back(parts.back().get());
    }
    return censuses;
  };
  Counts whole;
  {
    std::vector<std::unique_ptr<TValueCensus>> parts;
    TValueCensus::ForEachAscending(count(parts), [&whole](double value, long n) { whole.emplace_back(value, n); });
  }
  ASSERT_GT(whole.size(), 6000u);
  const auto zero = std::find_if(whole.begin(), whole.end(), [](const auto& c) { return c.first == 0; });
  ASSERT_NE(zero, whole.end());
  EXPECT_TRUE(std::signbit(zero->first));
  for (std::size_t stretchCount : {1u, 2u, 7u, 1000u, 100000u}) {
    SCOPED_TRACE(stretchCount);
    std::vector<std::unique_ptr<TValueCensus>> parts;
    const std::vector<TValueCensus*> sorted = count(parts);
    for (TValueCensus* part : sorted) part->Sort();
    const std::vector<const TValueCensus*> censuses(sorted.begin(), sorted.end());
    const auto stretches = TValueCensus::Cut(censuses, stretchCount);
    EXPECT_LE(stretches.size(), stretchCount);
    Counts walked;
    // Each stretch's items bound its walk, and add up to the items of all and the zeros.
    std::size_t items = 0;
    for (const auto& stretch : stretches) {
      const std::size_t before = walked.size();
      TValueCensus::WalkStretch(censuses, stretch, [&walked](double value, long n) { walked.emplace_back(value, n); });
      EXPECT_LE(walked.size() - before, TValueCensus::Items(censuses, stretch));
      items += TValueCensus::Items(censuses, stretch);
    }
    std::size_t allItems = 1;  // the zeros
    for (const TValueCensus* census : censuses) allItems += census->Items();
    EXPECT_EQ(items, allItems);
    ASSERT_EQ(walked.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
      ASSERT_EQ(walked[i].second, whole[i].second) << i;
      ASSERT_EQ(std::signbit(walked[i].first), std::signbit(whole[i].first)) << i;
      ASSERT_EQ(walked[i].first, whole[i].first) << i;
    }
  }
}
}  // namespace
