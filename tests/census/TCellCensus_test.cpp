#include "TCellCensus.h"

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "TValueCensus.h"
#include "TestSupport.h"

namespace {
// The order of a census's states, asserted in debug builds: counting, finished
// (sorted) for the walks, consumed by a whole walk.
TEST(CellCensusDeathTest, StepsOutOfTheStateOrderFailInDebugBuilds) {
#ifdef NDEBUG
  GTEST_SKIP() << "the asserts are off in this build";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto ignore = [](double, long) {};
  struct Case {
    const char* name;
    std::function<void()> steps;
    const char* message;
  };
  const Case cases[] = {
      {"a value after Finish",
       [] {
         TCellCensus census;
         census.Finish();
         census.AddValue(1.5, TCellPlace{});
       },
       "nothing is added after Finish"},
      {"a token after Finish",
       [] {
         TCellCensus census;
         census.AddToken("7", 1, TCellPlace{});
         census.Finish();
         census.AddToken("7", 1, TCellPlace{});
       },
       "nothing is added after Finish"},
      {"the items of a census not sorted",
       [] {
         TValueCensus values;
         values.Add(1.5, TCellPlace{});
         values.Items();
       },
       "Sorted\\(\\)"},
      {"a census walked whole twice",
       [ignore] {
         TCellCensus census;
         census.AddValue(1.5, TCellPlace{});
         census.ForEachAscending(ignore);
         census.ForEachAscending(ignore);
       },
       "a census is walked whole once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.steps(), c.message);
  }
}

TEST(CellCensus, CountsOneValueAsOneLineWhicheverTierCountsEachCell) {
  // 2.5 as a value and as tokens for each tier: by its digits ("2.5", "25e-1" and
  // the value), by its text (an exponent of four digits) and by its value (a long
  // token); -1 as a value the digits take and one they do not.
  TCellCensus census;
  census.AddValue(2.5, TCellPlace{0, 0});
  const char* const tokens[] = {"2.5", "25e-1", "25e-0001", "2.50000000000000000"};
  for (long row = 0; row < 4; ++row) census.AddToken(tokens[row], std::strlen(tokens[row]), TCellPlace{1, row});
  census.AddValue(-1, TCellPlace{2, 0});
  census.AddValue(-1.0000000000000002, TCellPlace{2, 1});
  std::vector<std::pair<double, long>> counts;
  census.ForEachAscending([&counts](double value, long count) { counts.emplace_back(value, count); });
  EXPECT_EQ(counts, (std::vector<std::pair<double, long>>{{-1.0000000000000002, 1}, {-1, 1}, {2.5, 5}}));
}
}  // namespace
