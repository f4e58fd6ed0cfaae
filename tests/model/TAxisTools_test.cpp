/*
 * Checks the conversions between an axis of cell centres and an axis of cell edges, both ways, and
 * the building of an evenly stepped axis. Each test builds axes from coordinate pairs, runs one
 * TAxisTools call and compares the result, as pairs, with a table of expected values. Results are
 * held in unique_ptr, so each call must return a newly allocated TAxis.
 */
#include "TAxisTools.h"

#include <memory>
#include <utility>
#include <vector>

#include "TAxis.h"
#include "TPoint.h"
#include "TestSupport.h"

namespace {
using Points = std::vector<std::pair<double, double>>;

// Builds an axis of the given resolution from the pairs, in order, handing AddPoint one newly
// allocated TPoint per pair.
std::unique_ptr<TAxis> AxisOf(const Points& points, double resolution) {
  auto axis = std::make_unique<TAxis>(resolution);
  for (const auto& p : points) axis->AddPoint(new TPoint(p.first, p.second));
  return axis;
}

// Reads an axis back as pairs, so whole axes compare with one EXPECT_EQ.
Points PointsOf(const TAxis& axis) {
  Points points;
  for (long i = 0; i < axis.GetSize(); ++i) points.emplace_back(axis.GetPoint(i)->GetX(), axis.GetPoint(i)->GetY());
  return points;
}

TEST(TAxisTools, PointsToIntervals) {
  struct Case {
    const char* name;
    Points centres;
    double resolution;
    char which;
    Points edges;
  };
  // Edges number one more than centres and lie half a resolution either side: with resolution 2,
  // the centre at X 4 gives X edges 3 and 5, and Y 6 becomes 5. The 'Z' row has Y edges rising
  // from 10, unlike the 'Y' row.
  const Case cases[] = {
      {"ascending X", {{0.5, 9.5}, {1.5, 9.5}, {2.5, 9.5}}, 1, 'X', {{0, 9}, {1, 9}, {2, 9}, {3, 9}}},
      {"descending Y", {{0.5, 9.5}, {0.5, 8.5}, {0.5, 7.5}}, 1, 'Y', {{0, 10}, {0, 9}, {0, 8}, {0, 7}}},
      {"descending Y read with another selector", {{0.5, 9.5}, {0.5, 8.5}, {0.5, 7.5}}, 1, 'Z',
       {{0, 10}, {0, 11}, {0, 12}, {0, 13}}},
      {"ascending Y", {{0.5, 7.5}, {0.5, 8.5}}, 1, 'Y', {{0, 7}, {0, 8}, {0, 9}}},
      {"one X point", {{4, 6}}, 2, 'X', {{3, 5}, {5, 5}}},
      // A one-row map's Y edges run from north to south like every other map's.
      {"one Y point", {{4, 6}}, 2, 'Y', {{3, 7}, {3, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto centres = AxisOf(c.centres, c.resolution);
    std::unique_ptr<TAxis> edges(TAxisTools::PointsToIntervals(centres.get(), c.which));
    EXPECT_EQ(PointsOf(*edges), c.edges);
    // The result keeps the input's resolution.
    EXPECT_EQ(edges->GetResolution(), c.resolution);
  }
}

TEST(TAxisTools, IntervalsToPoints) {
  struct Case {
    const char* name;
    Points edges;
    Points centres;
  };
  // Centres come from every edge but the last, with Y moved down half a resolution whatever the
  // direction: 10, 9, 8, 7 give 9.5, 8.5, 7.5, and 7, 8, 9, 10 give 6.5, 7.5, 8.5. In the X row, X
  // moves up by half and Y stays.
  const Case cases[] = {
      {"descending Y", {{0, 10}, {0, 9}, {0, 8}, {0, 7}}, {{0, 9.5}, {0, 8.5}, {0, 7.5}}},
      {"ascending Y", {{0, 7}, {0, 8}, {0, 9}, {0, 10}}, {{0, 6.5}, {0, 7.5}, {0, 8.5}}},
      {"ascending X", {{0, 2}, {1, 2}, {2, 2}}, {{0.5, 2}, {1.5, 2}}},
      {"one point", {{3, 3}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto edges = AxisOf(c.edges, 1);
    // Every row is read with the 'Y' selector, the X row included.
    std::unique_ptr<TAxis> centres(TAxisTools::IntervalsToPoints(edges.get(), 'Y'));
    EXPECT_EQ(PointsOf(*centres), c.centres);
  }
}

// Neither conversion checks for an empty axis before reading its first point, so the error text
// comes from TAxis::GetPoint.
TEST(TAxisTools, EmptyAxesFailOnTheirFirstPoint) {
  TAxis empty(1);
  EXPECT_THROWS_TEXT(TAxisTools::IntervalsToPoints(&empty, 'X'), "Index is out of range in TAxis::GetPoint");
  EXPECT_THROWS_TEXT(TAxisTools::PointsToIntervals(&empty, 'X'), "Index is out of range in TAxis::GetPoint");
}
TEST(TAxisTools, SteppedAxisAddsTheStepToThePreviousOrdinate) {
  struct Case {
    const char* name;
    char which;
    TAxisTools::TStepFrom from;
  };
  const Case cases[] = {
      {"X from the first point", 'X', TAxisTools::TStepFrom::FirstPoint},
      {"Y from the first point", 'Y', TAxisTools::TStepFrom::FirstPoint},
      {"Y from the last point", 'Y', TAxisTools::TStepFrom::LastPoint},
      {"another selector reads Y", 'y', TAxisTools::TStepFrom::FirstPoint},
  };
  // 0.1 has no exact binary form: repeated addition and index x step part ways.
  const long count = 12;
  const double start = 0.3, step = 0.1, other = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TAxis> axis(TAxisTools::SteppedAxis(2, count, c.which, start, step, other, c.from));
    Points expected(count);
    double ordinate = start;
    // Expected ordinates are built by repeated addition and compared exactly, so SteppedAxis must
    // add the step to the previous ordinate.
    for (long k = 0; k < count; ++k, ordinate += step) {
      // LastPoint fills the axis from its end: start lands in slot count - 1.
      const long slot = c.from == TAxisTools::TStepFrom::FirstPoint ? k : count - 1 - k;
      // Only 'X' puts the stepped ordinate in X; 'Y' and 'y' alike put it in Y.
      expected[slot] = c.which == 'X' ? std::make_pair(ordinate, other) : std::make_pair(other, ordinate);
    }
    EXPECT_EQ(PointsOf(*axis), expected);
    EXPECT_EQ(axis->GetResolution(), 2);
  }
  // The six-argument call takes the default step origin; a count of zero gives an empty axis.
  std::unique_ptr<TAxis> none(TAxisTools::SteppedAxis(1, 0, 'X', 0, 1, 0));
  EXPECT_EQ(none->GetSize(), 0);
  // A negative count is rejected by TAxis's own constructor, and its message reaches the caller
  // unchanged.
  EXPECT_THROWS_TEXT(TAxisTools::SteppedAxis(1, -1, 'X', 0, 1, 0), "Size is negative in TAxis::TAxis");
}
}  // namespace
