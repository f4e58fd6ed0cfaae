/*
 * Tests the arithmetic of TMapTools on gridded maps built with MakeGrid or from centre axes.
 * Two-map Add, Multiply and Divide are checked against CellByCell, which looks each base cell
 * centre up in the other map. Subtract matches cells by index. The file also covers map-by-number
 * operations, the stack functions Sum, DataCounts, Average and MovingAverage, and RoundContents.
 * Outcome and BitsOutcome turn either a result grid or a thrown const char* message into text, so
 * success and failure compare in a single assertion. Rows several cellloops::kChunk wide make the
 * random cases cross chunk boundaries.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MapAlgebraSupport.h"
#include "TAxis.h"
#include "TPoint.h"
#include "cellloops.h"
#include "TMapTools.h"

namespace {
const double kInf = std::numeric_limits<double>::infinity();
// RandomMap also uses NaN as a no-data value; because NaN never compares equal, no cell of such a
// map counts as lacking data in the == tests below.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using TwoMapOp = std::function<TMap*(TMap*, TMap*)>;

// The two-map rule written out cell by cell with TMap's own look-up by point:
// each base cell centre is looked up in the other map, and the first failure
// propagates. `base` is the map whose grid the result has.
Cells CellByCell(const TMap* base, const TMap* other, const std::function<double(double, double)>& combine) {
  // The result has the base's dimensions, indexed [row][column] as MbrVecValues is.
  Cells cells(base->GetYDim(), std::vector<double>(base->GetXDim()));
  for (long i = 0; i < base->GetYDim(); ++i)
    for (long j = 0; j < base->GetXDim(); ++j) {
      // The centre point is held by this unique_ptr and freed once it has been looked up.
      std::unique_ptr<TPoint> centre(base->GetCoordinates(j, i));
      const double v = base->GetPointVal(j, i);
      // The look-up may throw for centres the other map does not cover; the throw leaves the loops
      // at that cell.
      const double w = other->GetPointVal(centre.get());
      // For example, in the first test a(0,1) = 2 meets b's -9999, so the cell takes a's no-data
      // value -1.
      cells[i][j] = v != base->GetNoData() && w != other->GetNoData() ? combine(v, w) : base->GetNoData();
    }
  return cells;
}

// A thrown message replaces the grid text, so an expected failure and an expected grid can be
// compared as one string.
std::string Outcome(const std::function<Cells()>& run) {
  try {
    const Cells cells = run();
    std::ostringstream text;
    for (const auto& row : cells)
      for (double v : row) text << v << ' ';
    return text.str();
  } catch (const char* message) {
    return message;
  }
}

TEST(TwoMapFamily, CombinesCellsOnTheSameGridAndGivesTheFirstMapsNoDataWhereEitherLacksData) {
  // Cells are given row by row; a's -1 at row 1, column 0 is its no-data value.
  TMapPtr a = MakeGrid(2, 2, 0, 0, 1, -1, "1 2\n-1 8");
  TMapPtr b = MakeGrid(2, 2, 0, 0, 1, -9999, "4 -9999\n5 2");
  struct Case {
    const char* name;
    TwoMapOp op;
    Cells expected;
  };
  // Multiply and Divide are overloaded for a number too, so the cast picks the two-map form for
  // std::function.
  const Case cases[] = {
      {"Add", TMapTools::Add, {{5, -1}, {-1, 10}}},
      {"Multiply", static_cast<TMap* (*)(TMap*, TMap*)>(TMapTools::Multiply), {{4, -1}, {-1, 16}}},
      {"Divide", static_cast<TMap* (*)(TMap*, TMap*)>(TMapTools::Divide), {{0.25, -1}, {-1, 4}}},
  };
  // These snapshots confirm afterwards that neither operand's grid was altered.
  const MapShape aBefore(a.get()), bBefore(b.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMapPtr result(c.op(a.get(), b.get()));
    EXPECT_EQ(result->MbrVecValues, c.expected);
    // The result takes a's no-data value even at (0,1), where it was b's -9999 that lacked data.
    EXPECT_EQ(result->GetNoData(), -1);
    EXPECT_EQ(MapShape(result.get()).XEdges, aBefore.XEdges);
    EXPECT_EQ(MapShape(result.get()).YEdges, aBefore.YEdges);
  }
  EXPECT_TRUE(MapShape(a.get()) == aBefore);
  EXPECT_TRUE(MapShape(b.get()) == bBefore);
}

TEST(TwoMapFamily, TheFinerMapIsTheBaseAndSamplesTheCoarserOneAtItsCellCentres) {
  // Second map twice as fine over the same 2 x 2 area, with its own no-data value.
  TMapPtr coarse = MakeGrid(2, 2, 0, 0, 1, -9999, "10 20\n30 40");
  // Cells are 0.5 wide over the same 2 x 2 area; the -5 at row 1, column 1 is this map's no-data
  // value.
  TMapPtr fine = MakeGrid(4, 4, 0, 0, 0.5, -5, "1 2 3 4\n5 -5 7 8\n9 10 11 12\n13 14 15 16");
  TMapPtr sum(TMapTools::Add(coarse.get(), fine.get()));
  // Each fine cell adds the coarse cell holding its centre: fine (0,2) = 3 lies in coarse (0,1) =
  // 20 and gives 23, and fine (1,1) lacks data, so it gives -5.
  const Cells expected{{11, 12, 23, 24}, {15, -5, 27, 28}, {39, 40, 51, 52}, {43, 44, 55, 56}};
  EXPECT_EQ(sum->MbrVecValues, expected);
  EXPECT_EQ(sum->GetNoData(), -5);
  EXPECT_EQ(sum->GetResolution(), 0.5);
  EXPECT_TRUE(MapShape(sum.get()).XCentres == MapShape(fine.get()).XCentres);
  EXPECT_TRUE(MapShape(sum.get()).YCentres == MapShape(fine.get()).YCentres);

  // With the operands swapped the fine map stays the base; on a tie the first is.
  TMapPtr product(TMapTools::Multiply(fine.get(), coarse.get()));
  EXPECT_EQ(product->GetXDim(), 4);
  EXPECT_EQ(product->GetNoData(), -5);
  // Fine (3,3) = 16 lies in coarse (1,1) = 40.
  EXPECT_EQ(product->MbrVecValues[3][3], 16 * 40);
  TMapPtr other = MakeGrid(2, 2, 0, 0, 1, -7, "1 1\n1 1");
  // With equal resolutions the first operand is the base, so its -7 becomes the result's no-data
  // value.
  EXPECT_EQ(TMapPtr(TMapTools::Add(other.get(), coarse.get()))->GetNoData(), -7);
}

TEST(TwoMapFamily, DivideKeepsTheDividendsGridAndRefusesACoarserDividend) {
  TMapPtr dividend = MakeGrid(2, 2, 0, 0, 1, -9999, "1 0\n-2 6");
  // One 2-unit cell of 0 covers the whole dividend; 0 is data here, so the quotients follow IEEE
  // division: 1/0 = inf, 0/0 = NaN, -2/0 = -inf.
  TMapPtr divisor = MakeGrid(1, 1, 0, 0, 2, -9999, "0");
  TMapPtr quotient(TMapTools::Divide(dividend.get(), divisor.get()));
  EXPECT_EQ(quotient->MbrVecValues[0][0], kInf);
  EXPECT_TRUE(std::isnan(quotient->MbrVecValues[0][1]));
  EXPECT_EQ(quotient->MbrVecValues[1][0], -kInf);
  EXPECT_EQ(quotient->GetResolution(), 1);

  TMapPtr halves = MakeGrid(1, 1, 0, 0, 2, -9999, "2");
  TMapPtr divided(TMapTools::Divide(dividend.get(), halves.get()));
  EXPECT_EQ(divided->MbrVecValues, (Cells{{0.5, 0}, {-1, 3}}));
  // The message text must match exactly.
  EXPECT_THROWS_TEXT(TMapTools::Divide(halves.get(), dividend.get()),
                     "Divisor must be of equal of coarser resolution than the dividend in TMapTools::Divide");
}

TEST(TwoMapFamily, FailsAtTheSameCellWithTheSameMessageAsTheCellByCellLookUp) {
  // A 4 x 3 base of cell size 1 over x 0..4, y 0..3, no data -2, against other
  // maps that cover it in part: beyond an edge ("Ordinate is out of range"),
  // with a base centre on their eastern or northern outer edge (LngX / LngY),
  // both at once, or wholly.
  TMapPtr base = MakeGrid(4, 3, 0, 0, 1, -2, "1 2 3 -2\n5 6 7 8\n9 10 11 12");
  struct Case {
    const char* name;
    long columns, rows;
    double xll, yll, cellSize;
  };
  const Case cases[] = {
      {"covers all", 2, 2, 0, -1, 2},
      {"ends short in the east", 2, 2, 0, 0, 1.5},
      {"eastern edge on the last column's centres", 3, 3, 0.5, 0, 1},
      {"northern edge on the first row's centres", 3, 2, 0, -0.5, 1.5},
      {"eastern edge on a centre, last row outside", 3, 2, 0.5, 1, 1},
      {"eastern and northern edges on centres", 3, 3, 0.5, -0.5, 1},
      {"starts east of the first column", 4, 4, 0.75, 0, 1},
      {"starts north of the last row", 2, 1, 0, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string cells;
    // Cells are numbered 1, 2, 3 and so on, except where k % 5 == 3 (k = 3, 8, 13, ...), which
    // gets -9999, so the other map lacks data in places too.
    for (long k = 0; k < c.columns * c.rows; ++k) cells += std::to_string(k % 5 == 3 ? -9999 : k + 1) + " ";
    TMapPtr other = MakeGrid(c.columns, c.rows, c.xll, c.yll, c.cellSize, -9999, cells);
    // The other map is never finer, so the base stays the first operand, matching CellByCell's
    // roles.
    ASSERT_GE(other->GetResolution(), base->GetResolution());  // the base stays the base
    const MapShape before(other.get());
    struct Op {
      const char* name;
      TwoMapOp op;
      std::function<double(double, double)> combine;
    };
    const Op ops[] = {
        {"Add", TMapTools::Add, [](double v, double w) { return v + w; }},
        {"Multiply", static_cast<TMap* (*)(TMap*, TMap*)>(TMapTools::Multiply),
         [](double v, double w) { return v * w; }},
        {"Divide", static_cast<TMap* (*)(TMap*, TMap*)>(TMapTools::Divide), [](double v, double w) { return v / w; }},
    };
    for (const Op& op : ops) {
      SCOPED_TRACE(op.name);
      const std::string expected = Outcome([&] { return CellByCell(base.get(), other.get(), op.combine); });
      // The two sides agree only if both fill the same grid, or both throw the same message.
      const std::string actual = Outcome([&] { return TMapPtr(op.op(base.get(), other.get()))->MbrVecValues; });
      EXPECT_EQ(actual, expected);
    }
    EXPECT_TRUE(MapShape(other.get()) == before);
  }
}

TEST(Subtract, MatchesByIndexAndGivesTheMinuendsNoData) {
  TMapPtr minuend = MakeGrid(2, 2, 0, 0, 1, -1, "5 -1\n7 8");
  // Another place and cell size: only the dimensions count.
  TMapPtr subtrahend = MakeGrid(2, 2, 100, 50, 3, -9999, "1 2\n-9999 -1");
  TMapPtr difference(TMapTools::Subtract(minuend.get(), subtrahend.get()));
  // (0,1) lacks data in the minuend and (1,0) in the subtrahend, so both give -1; at (1,1) the
  // subtrahend's -1 is data, since its no-data value is -9999, and 8 - (-1) = 9.
  EXPECT_EQ(difference->MbrVecValues, (Cells{{4, -1}, {-1, 9}}));
  EXPECT_EQ(difference->GetNoData(), -1);
  EXPECT_TRUE(MapShape(difference.get()).XEdges == MapShape(minuend.get()).XEdges);

  TMapPtr wide = MakeGrid(3, 2, 0, 0, 1, -9999, "1 2 3\n4 5 6");
  TMapPtr tall = MakeGrid(2, 3, 0, 0, 1, -9999, "1 2\n3 4\n5 6");
  // X is checked before Y: wide and tall differ in both but the X message comes out, while minuend
  // and tall differ only in Y.
  EXPECT_THROWS_TEXT(TMapTools::Subtract(wide.get(), tall.get()), "X dimensions do not match in TMapTools::Subtract");
  EXPECT_THROWS_TEXT(TMapTools::Subtract(minuend.get(), tall.get()),
                     "Y dimensions do not match in TMapTools::Subtract");
}

TEST(MapAndNumber, MultiplyTestsTheResultsNoDataAndDivideTheInputs) {
  TMapPtr map = MakeGrid(3, 1, 0, 0, 1, -1, "-1 -9999 3");
  // Multiply tests each input cell against the result's no-data value -9999, not the map's -1: so
  // -1 becomes -2, and -9999 stays as it is.
  TMapPtr product(TMapTools::Multiply(map.get(), 2.0));
  EXPECT_EQ(product->MbrVecValues, (Cells{{-2, -9999, 6}}));
  EXPECT_EQ(product->GetNoData(), -9999);
  // Divide tests the inputs against the map's own -1: that cell stays -1, while -9999 counts as
  // data and becomes -4999.5.
  TMapPtr quotient(TMapTools::Divide(map.get(), 2.0));
  EXPECT_EQ(quotient->MbrVecValues, (Cells{{-1, -4999.5, 1.5}}));
  EXPECT_EQ(quotient->GetNoData(), -9999);
  TMapPtr byZero(TMapTools::Divide(map.get(), 0.0));
  // The no-data cell is kept; the others divide by zero to -inf and inf.
  EXPECT_EQ(byZero->MbrVecValues, (Cells{{-1, -kInf, kInf}}));
}

class StackTest : public ::testing::Test {
 protected:
  // Three 2 x 2 maps; at (0, 0) all hold data, at (1, 0) none does, at (0, 1)
  // the second lacks data with its no-data value -1 and the third with -9999.
  void SetUp() override {
    // The third map's -1 at (1,1) is data, since its no-data value is -9999.
    maps_.push_back(MakeGrid(2, 2, 0, 0, 1, -9999, "2 -9999\n1 4"));
    maps_.push_back(MakeGrid(2, 2, 0, 0, 1, -1, "4 -1\n-1 6"));
    maps_.push_back(MakeGrid(2, 2, 0, 0, 1, -9999, "9 -9999\n-9999 -1"));
  }
  std::vector<TMap*> Stack() const {
    std::vector<TMap*> stack;
    for (const auto& map : maps_) stack.push_back(map.get());
    return stack;
  }
  std::vector<TMapPtr> maps_;
};

TEST_F(StackTest, SumHoldsTheSumWhereAllHaveDataElseTheFirstLackingMapsNoData) {
  TMapPtr sum(TMapTools::Sum(Stack()));
  // (0,0) is 2 + 4 + 9 = 15 and (1,1) is 4 + 6 - 1 = 9; (0,1) takes the first map's -9999 and
  // (1,0) the second map's -1, as each is the first map lacking data there.
  EXPECT_EQ(sum->MbrVecValues, (Cells{{15, -9999}, {-1, 9}}));
  EXPECT_EQ(sum->GetNoData(), -9999);
  TMapPtr two(TMapTools::Sum({maps_[0].get(), maps_[1].get()}));
  EXPECT_EQ(two->MbrVecValues, (Cells{{6, -9999}, {-1, 10}}));
}

TEST_F(StackTest, DataCountsCountsTheMapsHoldingData) {
  TMapPtr counts(TMapTools::DataCounts(Stack()));
  // (1,0) holds 1 because only the first map has data there.
  EXPECT_EQ(counts->MbrVecValues, (Cells{{3, 0}, {1, 3}}));
  EXPECT_EQ(counts->GetNoData(), -9999);
  TMapPtr one(TMapTools::DataCounts({maps_[1].get()}));
  // DataCounts takes a single map, which Sum refuses.
  EXPECT_EQ(one->MbrVecValues, (Cells{{1, 0}, {0, 1}}));
}

TEST_F(StackTest, AverageDividesTheSumByTheCounts) {
  TMapPtr average(TMapTools::Average(Stack()));
  // At (0, 1) the first map lacking data has the no-data value -1, which is then
  // divided by the one map holding data there.
  EXPECT_EQ(average->MbrVecValues, (Cells{{5, -9999}, {-1, 3}}));
  // (0,0) is 15 / 3 and (1,1) is 9 / 3; at (0,1) the sum -9999 is the sum map's no-data value, so
  // it is kept rather than divided by its zero count.
  EXPECT_EQ(average->GetNoData(), -9999);
}

// Sum and Average reject stacks of fewer than two maps before any dimension check. DataCounts
// takes one map, so that case has no message for it (nullptr), but it rejects an empty stack.
// After that, the first map whose dimensions differ from the first map's decides the message.
TEST_F(StackTest, StackChecksComeFirstInTheirOrder) {
  TMapPtr wide = MakeGrid(3, 2, 0, 0, 1, -9999, "1 2 3\n4 5 6");
  TMapPtr tall = MakeGrid(2, 3, 0, 0, 1, -9999, "1 2\n3 4\n5 6");
  struct Case {
    const char* name;
    std::vector<TMap*> stack;
    const char* sum;
    const char* counts;
  };
  const Case cases[] = {
      {"one map", {maps_[0].get()}, "Must have more than 2 maps to sum in TMapTools::Sum", nullptr},
      {"no map",
       {},
       "Must have more than 2 maps to sum in TMapTools::Sum",
       "Map stack is empty in TMapTools::DataCounts"},
      {"a later map wider",
       {maps_[0].get(), maps_[1].get(), wide.get()},
       "X-dimension of maps are inconsistent in TMapTools::Sum",
       "X-dimension of maps are inconsistent in TMapTools::DataCounts"},
      {"taller before wider",
       {maps_[0].get(), tall.get(), wide.get()},
       "Y-dimension of maps are inconsistent in TMapTools::Sum",
       "Y-dimension of maps are inconsistent in TMapTools::DataCounts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROWS_TEXT(TMapTools::Sum(c.stack), c.sum);
    // Average fails with Sum's messages, so its checks are Sum's.
    EXPECT_THROWS_TEXT(TMapTools::Average(c.stack), c.sum);
    if (c.counts) EXPECT_THROWS_TEXT(TMapTools::DataCounts(c.stack), c.counts);
  }
}

TEST(MovingAverage, AveragesEachRunOfConsecutiveMaps) {
  std::vector<TMapPtr> owned;
  std::vector<TMap*> stack;
  for (int m = 0; m < 5; ++m) {
    // Map m holds m and 10m, so a window of three starting at k averages to k + 1 and 10(k + 1).
    owned.push_back(MakeGrid(2, 1, 0, 0, 1, -9999, std::to_string(m) + " " + std::to_string(10 * m)));
    stack.push_back(owned.back().get());
  }
  // Five maps with window 3 give the windows 0-2, 1-3 and 2-4. The caller owns the returned maps,
  // which held takes over.
  std::vector<TMap*> averages = TMapTools::MovingAverage(stack, 3);
  std::vector<TMapPtr> held(averages.begin(), averages.end());
  ASSERT_EQ(held.size(), 3u);
  for (std::size_t k = 0; k < held.size(); ++k) EXPECT_EQ(held[k]->MbrVecValues, (Cells{{k + 1.0, 10 * (k + 1.0)}}));
  EXPECT_TRUE(TMapTools::MovingAverage(stack, 6).empty());
  // Windows below two fail with Sum's message, whatever their sign.
  EXPECT_THROWS_TEXT(TMapTools::MovingAverage(stack, 1), "Must have more than 2 maps to sum in TMapTools::Sum");
  EXPECT_THROWS_TEXT(TMapTools::MovingAverage(stack, 0), "Must have more than 2 maps to sum in TMapTools::Sum");
  EXPECT_THROWS_TEXT(TMapTools::MovingAverage(stack, -2), "Must have more than 2 maps to sum in TMapTools::Sum");
}

TEST(MovingAverage, AFailingWindowReleasesTheAveragesAlreadyMade) {
  // The windows 0-1 and 1-2 succeed, 2-3 meets the wider map; the sanitizer
  // build reports the two averages made if they were not released.
  TMapPtr a = MakeGrid(2, 1, 0, 0, 1, -9999, "1 2");
  TMapPtr wide = MakeGrid(3, 1, 0, 0, 1, -9999, "1 2 3");
  EXPECT_THROWS_TEXT(TMapTools::MovingAverage({a.get(), a.get(), a.get(), wide.get()}, 2),
                     "X-dimension of maps are inconsistent in TMapTools::Sum");
}

TEST(RoundContents, RoundsPositivesHalfUpAndTruncatesNegatives) {
  struct Case {
    double value, expected;
  };
  // The values -9999, 1e300 and the infinities come back unchanged; 4e9 + 0.5 lies beyond the
  // 32-bit range and still rounds up.
  const Case cases[] = {
      {2.5, 3},           {2.49, 2},      {0.5, 1},       {-0.4, 0},
      {-2.5, -2},         {-2.7, -2},     {-9999, -9999}, {4e9 + 0.5, 4e9 + 1},
      {-4e9 - 0.7, -4e9}, {1e300, 1e300}, {kInf, kInf},   {-kInf, -kInf},
  };
  const long count = static_cast<long>(std::size(cases));
  std::string zeros;
  for (long k = 0; k <= count; ++k) zeros += "0 ";
  // One extra cell at the end takes the NaN; the cells are set through SetPoint after the map is
  // built.
  TMapPtr map = MakeGrid(count + 1, 1, 0, 0, 1, -1, zeros);
  for (long k = 0; k < count; ++k) map->SetPoint(k, 0, cases[k].value);
  map->SetPoint(count, 0, kNaN);
  TMapPtr rounded(TMapTools::RoundContents(map.get()));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].value);
    const double r = rounded->MbrVecValues[0][k];
    EXPECT_EQ(r, cases[k].expected);
    EXPECT_EQ(std::signbit(r), std::signbit(cases[k].expected));  // -0.4 gives +0, as a 32-bit integer would
  }
  EXPECT_TRUE(std::isnan(rounded->MbrVecValues[0][std::size(cases)]));
  // The result's no-data value is -9999 although the input's is -1.
  EXPECT_EQ(rounded->GetNoData(), -9999);
}
// A map on a grid of the given centre axes whose cells hold whole numbers and
// fractions, no data, NaN and zeros, drawn from `random`.
TMapPtr RandomMap(const TAxis& xCentres, const TAxis& yCentres, double noData, std::mt19937& random) {
  auto map = std::make_unique<TMap>(&xCentres, &yCentres);
  map->SetNoData(noData);
  std::uniform_int_distribution<int> kind(0, 19);
  std::uniform_real_distribution<double> value(-100, 100);
  for (auto& row : map->MbrVecValues)
    for (double& cell : row) {
      const int k = kind(random);
      // One draw in 20 each gives the map's no-data value, NaN, 0 or -9999; the rest are multiples
      // of 1/8 in [-100, 100]. -9999 counts as data wherever the no-data value differs, and 0
      // counts as no data where the no-data value is 0.
      cell = k == 0 ? noData : k == 1 ? kNaN : k == 2 ? 0.0 : k == 3 ? -9999 : std::round(value(random) * 8) / 8;
    }
  return map;
}

std::unique_ptr<TAxis> CentreAxis(const std::vector<double>& ordinates, char which, double resolution = 1) {
  auto axis = std::make_unique<TAxis>(resolution);
  // An X axis varies only the x ordinate of its points, and a Y axis only the y.
  for (double o : ordinates) axis->AddPoint(which == 'X' ? new TPoint(o, 50) : new TPoint(0, o));
  return axis;
}

// Average as Sum, DataCounts and the two-map Divide of the one by the other give it.
Cells AverageInThreeSteps(const std::vector<TMap*>& stack) {
  TMapPtr sums(TMapTools::Sum(stack));
  TMapPtr counts(TMapTools::DataCounts(stack));
  return TMapPtr(TMapTools::Divide(sums.get(), counts.get()))->MbrVecValues;
}

std::string BitsOutcome(const std::function<Cells()>& run) {
  try {
    const Cells cells = run();
    std::ostringstream text;
    for (const auto& row : cells)
      for (double v : row) {
        // Comparing bit patterns makes NaN match NaN, and keeps -0 apart from +0.
        unsigned long long bits;
        std::memcpy(&bits, &v, sizeof bits);
        text << bits << ' ';
      }
    return text.str();
  } catch (const char* message) {
    return message;
  }
}

TEST(Average, GivesBitForBitWhatSumDataCountsAndDivideGive) {
  // Regular grids, where each cell holds its own centre, and grids whose centre
  // axes are not regular, where the interval axes derived from the first and last
  // centres place some centres in another cell or in none.
  struct Case {
    const char* name;
    std::vector<double> xs, ys;
  };
  // Rows of 2 * kChunk + 5 cells span two whole chunks and part of a third.
  std::vector<double> wide(2 * cellloops::kChunk + 5);
  for (std::size_t k = 0; k < wide.size(); ++k) wide[k] = 0.5 + static_cast<double>(k);
  const Case cases[] = {
      {"regular, rows across chunks", wide, {3.5, 2.5, 1.5}},
      {"regular, one cell", {0.5}, {0.5}},
      {"a centre in its neighbour's cell", {0.5, 2.2, 2.5}, {2.5, 1.5, 0.5}},
      {"a centre outside the edges", {0.5, 1.5, 3.5}, {1.5, 0.5}},
  };
  std::mt19937 random(14);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto xAxis = CentreAxis(c.xs, 'X');
    const auto yAxis = CentreAxis(c.ys, 'Y');
    std::vector<TMapPtr> maps;
    // The stacks are of two to five maps, with no-data values -9999, -1, 0, -9999 and NaN in that
    // order.
    for (double noData : {-9999.0, -1.0, 0.0, -9999.0, kNaN}) maps.push_back(RandomMap(*xAxis, *yAxis, noData, random));
    for (std::size_t size = 2; size <= maps.size(); ++size) {
      SCOPED_TRACE(size);
      std::vector<TMap*> stack;
      for (std::size_t m = 0; m < size; ++m) stack.push_back(maps[m].get());
      EXPECT_EQ(BitsOutcome([&] { return TMapPtr(TMapTools::Average(stack))->MbrVecValues; }),
                BitsOutcome([&] { return AverageInThreeSteps(stack); }));
    }
  }
}

TEST(Sum, AndDataCountsFollowTheRuleCellByCellForStacksOfAnySize) {
  // Stacks of one to eleven maps, read some maps at a time, on rows that span
  // several stretches of cells; each cell against the rule applied to its own
  // values in stack order.
  std::vector<double> xs(2 * cellloops::kChunk + 5);
  for (std::size_t k = 0; k < xs.size(); ++k) xs[k] = 0.5 + static_cast<double>(k);
  const auto xAxis = CentreAxis(xs, 'X');
  const auto yAxis = CentreAxis({1.5, 0.5}, 'Y');
  const double noData[] = {-9999.0, -1.0, 0.0, kNaN};
  std::mt19937 random(15);
  std::vector<TMapPtr> maps;
  // The maps cycle through the four no-data values.
  for (std::size_t m = 0; m < 11; ++m) maps.push_back(RandomMap(*xAxis, *yAxis, noData[m % 4], random));
  const auto bits = [](double v) {
    unsigned long long b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  for (std::size_t size = 1; size <= maps.size(); ++size) {
    SCOPED_TRACE(size);
    std::vector<TMap*> stack;
    for (std::size_t m = 0; m < size; ++m) stack.push_back(maps[m].get());
    TMapPtr counts(TMapTools::DataCounts(stack));
    TMapPtr sums(size >= 2 ? TMapTools::Sum(stack) : nullptr);
    long wrong = 0;
    for (long row = 0; row < 2; ++row)
      for (std::size_t column = 0; column < xs.size(); ++column) {
        double sum = 0, firstLacking = 0, count = 0;
        for (std::size_t m = 0; m < size; ++m) {
          const double v = stack[m]->MbrVecValues[row][column];
          // The first value is taken as it is, not added to 0, so a lone -0 keeps its sign.
          sum = m == 0 ? v : sum + v;
          const bool lacks = v == stack[m]->GetNoData();  // -0 lacks data where the no-data value is +0
          // count equals m only while no earlier map has lacked data, so firstLacking holds the
          // no-data value of the first map that lacks it.
          if (lacks && count == static_cast<double>(m)) firstLacking = stack[m]->GetNoData();
          count += lacks ? 0 : 1;
        }
        // For example, with values 3, -1 and 5 and no-data values -9999, -1 and -9999, count is 2
        // and the expected sum is -1.
        const double expectedSum = count == static_cast<double>(size) ? sum : firstLacking;
        wrong += counts->MbrVecValues[row][column] != count;
        // With a single map sums is null and only the counts are checked.
        wrong += sums && bits(sums->MbrVecValues[row][column]) != bits(expectedSum);
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(RoundContents, EveryValueAsTheRuleRoundsItAlone) {
  // Values on both sides of the 32-bit range, and values of no number, in some
  // chunks of a row only; each cell against the rule applied to it alone.
  const double bound = 2147483648.0;
  // The specials sit around plus and minus 2^31, include 1e15 + 0.5, NaN, infinities and -0, and
  // end with the largest double below 0.5.
  const std::vector<double> specials{bound - 0.5, bound, bound + 0.5, -bound + 0.25, -bound, -bound - 0.5,
                                     1e15 + 0.5,  kNaN,  kInf,        -kInf,         -0.0,   0.49999999999999994};
  std::mt19937 random(12);
  std::uniform_real_distribution<double> value(-50, 50);
  const long columns = 3 * cellloops::kChunk + 7;
  std::vector<double> xs(columns);
  for (long k = 0; k < columns; ++k) xs[k] = 0.5 + static_cast<double>(k);
  TMapPtr map = std::make_unique<TMap>(CentreAxis(xs, 'X').get(), CentreAxis({1.5, 0.5}, 'Y').get());
  for (auto& row : map->MbrVecValues)
    for (double& cell : row) cell = std::round(value(random) * 4) / 4 + (value(random) > 40 ? 0.1 : 0);
  // They go every third column of row 1, starting at column kChunk, so they fall in the second
  // chunk of that row only.
  for (std::size_t k = 0; k < specials.size(); ++k) map->MbrVecValues[1][cellloops::kChunk + 3 * k] = specials[k];

  const auto rule = [](double v) {
    // trunc and then the check on 0 turn -0.4 into +0, because -0 == 0 and the assignment drops
    // the sign.
    double r = std::trunc(v);
    if (r == 0) r = 0;
    // Only a non-negative fraction can reach 0.5, so negatives stay truncated. For example, 2.5
    // gives 2 then 3, -2.7 gives -2, and 0.49999999999999994 gives 0. NaN fails the comparison and
    // stays NaN.
    if (v - r >= 0.5) r += 1;
    return r;
  };
  TMapPtr rounded(TMapTools::RoundContents(map.get()));
  for (long row = 0; row < 2; ++row)
    for (long column = 0; column < columns; ++column) {
      const double expected = rule(map->MbrVecValues[row][column]);
      const double actual = rounded->MbrVecValues[row][column];
      if (std::memcmp(&expected, &actual, sizeof actual) != 0)
        ADD_FAILURE() << "row " << row << ", column " << column << ": " << map->MbrVecValues[row][column] << " gives "
                      << actual << ", not " << expected;
    }
}

TEST(TwoMapFamily, AWideBaseOnACoarserGridGivesWhatTheCellByCellLookUpGives) {
  // The base's columns fall two or three to a column of the other map, across
  // more than one chunk of a row.
  std::mt19937 random(3);
  const long columns = 2 * cellloops::kChunk + 11;
  std::vector<double> baseXs(columns), baseYs{2.5, 1.5, 0.5};
  for (long k = 0; k < columns; ++k) baseXs[k] = 0.5 + static_cast<double>(k);
  for (double cellSize : {2.0, 3.0}) {
    SCOPED_TRACE(cellSize);
    const auto baseX = CentreAxis(baseXs, 'X');
    const auto baseY = CentreAxis(baseYs, 'Y');
    TMapPtr base = RandomMap(*baseX, *baseY, -1, random);
    // Rounding up lets the other map's last column cover the base's last columns.
    const long otherColumns = static_cast<long>(std::ceil(columns / cellSize));
    std::vector<double> otherXs(otherColumns);
    // The centres are 1, 3, 5, ... for a cell size of 2, and 1.5, 4.5, ... for 3.
    for (long k = 0; k < otherColumns; ++k) otherXs[k] = cellSize * (0.5 + static_cast<double>(k));
    TMapPtr other = std::make_unique<TMap>(CentreAxis(otherXs, 'X', cellSize).get(),
                                           CentreAxis({3 - cellSize / 2, 3 - 1.5 * cellSize}, 'Y', cellSize).get());
    for (auto& row : other->MbrVecValues)
      for (double& cell : row) cell = std::uniform_int_distribution<int>(-3, 3)(random);
    other->MbrVecValues[1][5] = -9999;
    const std::pair<TwoMapOp, std::function<double(double, double)>> ops[] = {
        {TMapTools::Add, std::plus<double>()},
        {static_cast<TMap* (*)(TMap*, TMap*)>(TMapTools::Multiply), std::multiplies<double>()},
        {static_cast<TMap* (*)(TMap*, TMap*)>(TMapTools::Divide), std::divides<double>()},
    };
    for (const auto& op : ops) {
      // The op's position in ops serves as its trace label.
      SCOPED_TRACE(&op - ops);
      EXPECT_EQ(BitsOutcome([&] { return TMapPtr(op.first(base.get(), other.get()))->MbrVecValues; }),
                BitsOutcome([&] { return CellByCell(base.get(), other.get(), op.second); }));
    }
  }
}
}  // namespace
