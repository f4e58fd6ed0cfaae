#include "TDecimalCensus.h"

#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "TDecimalParser.h"
#include "TPlainDecimal.h"
#include "TValueCensus.h"
#include "TestSupport.h"

namespace {
using Counts = std::vector<std::pair<double, long>>;

Counts Collect(TDecimalCensus& decimals) {
  TValueCensus values;
  decimals.Finish(values);
  Counts counts;
  values.ForEachAscending([&counts](double value, long count) { counts.emplace_back(value, count); });
  return counts;
}

TEST(DecimalCensus, GivesEachValueExactlyAsTheNumberParserReadsIt) {
  const char* const tokens[] = {"1",  "1.0", "+1.00",           "1207.15",          "-1207.15",          "0.1", "0.3",
                                "5.", ".5",  "123456789012345", "12345678.9012345", "-0.00000000000001", "9.95"};
  for (const char* token : tokens) {
    SCOPED_TRACE(token);
    const std::size_t length = std::string(token).size();
    double value;
    ASSERT_TRUE(TDecimalParser::Parse(token, length, value));
    TDecimalCensus decimals;
    ASSERT_TRUE(decimals.Add(token, length));
    EXPECT_EQ(Collect(decimals), Counts({{value, 1}}));
  }
}

TEST(DecimalCensus, KeepsCountsWhileWindowsWidenBothWays) {
  // Values met in an order that widens the window upwards and downwards, with
  // repeats before and after each widening.
  const char* const tokens[] = {"5", "5", "900", "5", "-70000", "900", "3000000", "-70000", "5"};
  TDecimalCensus decimals;
  for (const char* token : tokens) ASSERT_TRUE(decimals.Add(token, std::string(token).size())) << token;
  const Counts expected{{-70000, 2}, {5, 4}, {900, 2}, {3000000, 1}};
  EXPECT_EQ(Collect(decimals), expected);
}

TEST(DecimalCensus, RefusesValuesBeyondItsCountersAndCarriesFullCounters) {
  TDecimalCensus decimals(3);
  ASSERT_TRUE(decimals.Add("7", 1));
  // Farther from 7 than the counters reach: left to the caller.
  EXPECT_FALSE(decimals.Add("999999999", 9));
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(decimals.Add("7", 1));
  ASSERT_TRUE(decimals.Add("7.5", 3));
  const Counts expected{{7, 10}, {7.5, 1}};
  EXPECT_EQ(Collect(decimals), expected);
}
TEST(DecimalCensus, TakesTheValuesOfPlainDecimalsAndNoOtherValue) {
  // Values read from plain decimals, mixed so that the number of decimals tried
  // first keeps changing: elevations of 0 to 2 decimals in a narrow range, which
  // the counters must all take, then decimals of every length, which they take
  // as far as the counters reach.
  std::mt19937_64 random(8);
  std::map<double, long> taken;
  TDecimalCensus decimals;
  long refusedPlain = 0;
  for (int i = 0; i < 40000; ++i) {
    const bool narrow = i < 20000;
    std::string text = !narrow && random() % 2 ? "-" : "";
    if (narrow) {
      text += std::to_string(1000 + random() % 1000);
      const int places = static_cast<int>(random() % 3);
      if (places > 0) text += ".";
      for (int d = 0; d < places; ++d) text += static_cast<char>('0' + random() % 10);
    } else {
      const int count = 1 + static_cast<int>(random() % TPlainDecimal::kMaxDigits);
      const int point = static_cast<int>(random() % (count + 1));
      for (int d = 0; d < count; ++d) {
        if (d == point) text += '.';
        text += static_cast<char>('1' + random() % 9);
      }
    }
    double value;
    ASSERT_TRUE(TDecimalParser::Parse(text.data(), text.size(), value));
    if (decimals.AddValue(value)) {
      ++taken[value];
    } else {
      ASSERT_FALSE(narrow) << text;
      ++refusedPlain;
    }
  }
  EXPECT_LT(refusedPlain, 20000);
  const double refused[] = {0.0, -0.0, 0.1 + 0.2, 1.0 / 3, 1e15, -1e300, 5e-324,
                            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (double value : refused) EXPECT_FALSE(decimals.AddValue(value)) << value;
  EXPECT_EQ(Collect(decimals), Counts(taken.begin(), taken.end()));
}
}  // namespace
