/*
 * Checks TMapTools::CountValues, which tallies each distinct value of a map into an ordered
 * ValueCountTable, and its single-value form, which counts the cells equal to one value. The
 * tables are compared with tallies made cell by cell into the same table type. The cases cover the
 * no-data value counted as an ordinary value, and +0 and -0 sharing one key whose sign is that of
 * the first zero met column by column. They also cover NaN cells left out, more distinct values
 * than the fast table holds, and large maps counted on shared threads, on the calling thread only,
 * or under thread limits.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "TMapTools.h"
#include "TestSupport.h"

namespace {
// Header of a 2 x 2 grid of unit cells at the origin; each test appends its two rows of cells.
const char* const kHeader2x2 = "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";

TEST(CountValues, CountsEachDistinctValueInAscendingOrder) {
  TMapPtr map = GridFromText(std::string(kHeader2x2) + "1 2\n2 -9999\n");
  const ValueCountTable table = TMapTools::CountValues(map.get());
  // The header's no-data value -9999 still gets its own count, and it sorts first.
  const ValueCountTable expected{{-9999, 1}, {1, 1}, {2, 2}};
  EXPECT_EQ(table, expected);
}

TEST(CountValues, ZeroAndNegativeZeroAreOneKeyInTheFormMetFirstColumnByColumn) {
  struct Case {
    const char* name;
    const char* cells;
    bool negative;
  };
  // Row-major text; the census visits column 0 top to bottom first.
  const Case cases[] = {
      {"positive first in row order and column order", "0 -0\n5 5\n", false},
      {"negative zero heads column 0 though second in the file", "5 0\n-0 5\n", true},
      {"positive zero heads column 0 below a five", "5 -0\n0 5\n", false},
      {"only negative zeros", "-0 -0.0\n5 5\n", true},
  };
  // Each case holds two zeros and two fives, so the table has two keys and 0 comes first with a
  // count of 2. Only the sign kept on the key differs between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMapPtr map = GridFromText(std::string(kHeader2x2) + c.cells);
    const ValueCountTable table = TMapTools::CountValues(map.get());
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.begin()->first, 0.0);
    EXPECT_EQ(table.begin()->second, 2);
    // signbit tells -0 from +0, which compare equal as keys.
    EXPECT_EQ(std::signbit(table.begin()->first), c.negative);
  }
}

TEST(CountValues, NaNCellsAreLeftOutOfTheOrderedTable) {
  TMapPtr map = GridFromText(std::string(kHeader2x2) + "1 2\n3 4\n");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // SetPoint takes x then y. NaN replaces 1 at column 0, row 0 and 4 at column 1, row 1, leaving 2
  // and 3.
  map->SetPoint(0, 0, nan);
  map->SetPoint(1, 1, nan);
  const ValueCountTable table = TMapTools::CountValues(map.get());
  const ValueCountTable expected{{2, 1}, {3, 1}};
  EXPECT_EQ(table, expected);
  // NaN equals nothing, itself included, so asking for it counts no cells.
  EXPECT_EQ(TMapTools::CountValues(map.get(), nan), 0);
}

TEST(CountValues, ManyDistinctValuesSpillBeyondTheTableAndStillCountExactly) {
  // Enough distinct values to pass the in-cache table, with repeats on both sides.
  const long columns = 600;
  const long rows = 400;
  TMap map(1.0, columns, rows);
  ValueCountTable expected;
  for (long y = 0; y < rows; ++y)
    for (long x = 0; x < columns; ++x) {
      // Every value is a multiple of 0.25 from -1000 upward. Values repeat wherever the remainder
      // repeats, and expected tallies the same values.
      const double value = ((x * 7919 + y * 104729) % 150001) * 0.25 - 1000;
      map.SetPoint(x, y, value);
      ++expected[value];
    }
  EXPECT_EQ(TMapTools::CountValues(&map), expected);
  // The count made on the calling thread alone must equal the default one.
  EXPECT_EQ(TMapTools::CountValues(&map, TMapTools::TCensusThreads::CallerOnly), expected);
}

TEST(CountValues, SingleValueForm) {
  TMapPtr map = GridFromText(std::string(kHeader2x2) + "-9999 1\n-9999 3\n");
  EXPECT_EQ(TMapTools::CountValues(map.get(), -9999), 2);
  EXPECT_EQ(TMapTools::CountValues(map.get(), 5), 0);
  // TMap(1.0) has no cells, so both forms find nothing.
  TMap empty(1.0);
  EXPECT_EQ(TMapTools::CountValues(&empty, 5), 0);
  EXPECT_TRUE(TMapTools::CountValues(&empty).empty());
}
TEST(CountValues, ALargeMapOfEveryKindOfValueCountsAsTheOrderedMapDoes) {
  // Large enough to be counted in two halves at once; decimals of several
  // lengths (counted by their digits), integers, values of 17 digits and
  // magnitudes no decimal fits, NaN, and zeros: a -0 in the southern half heads
  // column 0, above it only non-zeros, while +0 stands in the northern half.
  const long columns = 1100;
  const long rows = 1000;
  TMap map(1.0, columns, rows);
  std::mt19937_64 random(31);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ValueCountTable expected;
  for (long y = 0; y < rows; ++y)
    for (long x = 0; x < columns; ++x) {
      double value;
      switch (random() % 6) {
        case 0:
          value = static_cast<double>(random() % 400000) / 100 + 1000;
          break;
        case 1:
          value = static_cast<double>(static_cast<long>(random() % 2000) - 1000) / 8;
          break;
        case 2:
          value = -9999;
          break;
        case 3:
          // Integers below 2^53 scaled by 2^-40, which use all 53 bits of the significand.
          value = std::ldexp(static_cast<double>(random() % (1LL << 53)), -40);
          break;
        case 4:
          // Small integers scaled by 2^60 up to 2^959.
          value = std::ldexp(1.0 + static_cast<double>(random() % 1000), 60 + static_cast<int>(random() % 900));
          break;
        default:
          // Multiples of 1e-300, each a tiny value.
          value = 1e-300 * static_cast<double>(random() % 1000 + 1);
          break;
      }
      // Column 0 is all sevens, so the only zero it gets is the -0 set below.
      if (x == 0) value = 7;
      map.SetPoint(x, y, value);
    }
  map.SetPoint(5, 0, 0.0);
  // The zeros and the NaN are set after the fill, so the random values cannot overwrite them.
  map.SetPoint(0, rows - 3, -0.0);
  map.SetPoint(9, 9, nan);
  for (long y = 0; y < rows; ++y)
    for (long x = 0; x < columns; ++x)
      if (!std::isnan(map.GetPointVal(x, y))) ++expected[map.GetPointVal(x, y)];
  for (auto threads : {TMapTools::TCensusThreads::Shared, TMapTools::TCensusThreads::CallerOnly}) {
    const ValueCountTable table = TMapTools::CountValues(&map, threads);
    ASSERT_EQ(table, expected);
    // find(0.0) also finds a -0 key; the key must carry the sign of the zero met first.
    EXPECT_TRUE(std::signbit(table.find(0.0)->first));
  }
  // Every limit from 0 to 3 must give the same table and the same sign on zero.
  for (unsigned limit : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(limit);
    const ValueCountTable table = TMapTools::CountValues(&map, TMapTools::TThreadLimit{limit});
    ASSERT_EQ(table, expected);
    EXPECT_TRUE(std::signbit(table.find(0.0)->first));
  }
}
}  // namespace
