/*
 * Checks the cellloops helpers against the one-by-one calls they are compared with. TCellMatch's
 * value or message at each column and row is set against TMap::GetPointVal at that point.
 * TEdgeLookup::Find is set against TAxis::GetIndex. FirstFailingCell is set against the first
 * failing cell that ForEachCellRowsOuter or ForEachCellColumnsOuter meets. Each side is wrapped in
 * a helper that turns a thrown const char* into a (value, message) pair, so a result and a thrown
 * message compare in one EXPECT_EQ. MapWithoutRows is checked for the sized constructor's refusals
 * and, with MakeRows, for filling every row.
 */
#include "cellloops.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TAxis.h"
#include "TPoint.h"
#include "TestSupport.h"

namespace {
using cellloops::TCellMatch;

// Messages handed to TCellMatch in the second test, so that its own column and row failures can be
// told apart from the axis message.
const char* const kColumnOut = "column out";
const char* const kRowOut = "row out";

// What TMap::GetPointVal(TPoint*) gives at (x, y): the value, or the message thrown.
std::pair<double, std::string> LookUpOneByOne(const TMap* other, double x, double y) {
  // GetPointVal takes a pointer, so the point is a local that lives only for this call.
  TPoint point(x, y);
  try {
    return {other->GetPointVal(&point), ""};
  } catch (const char* message) {
    // Every failure pairs 0 with its message, so two failures compare equal exactly when their
    // messages do.
    return {0, message};
  }
}

// Same pair form as LookUpOneByOne; j indexes the x list and i the y list given to TCellMatch.
std::pair<double, std::string> LookUpMatched(const TCellMatch& match, long j, long i) {
  try {
    return {match.Value(j, i), ""};
  } catch (const char* message) {
    return {0, message};
  }
}

TEST(TCellMatch, GivesAtEveryPositionWhatTheLookUpOfThatPositionGives) {
  // A 3 x 2 map with edges x 10..13 and y 22..20; positions beyond each side,
  // on the outer edges (the eastern and northern ones lie in no cell) and inside.
  TMapPtr other = GridFromText(
      "ncols 3\nnrows 2\nxllcorner 10\nyllcorner 20\ncellsize 1\nNODATA_value -1\n"
      "1 2 3\n4 5 6\n");
  // The map's X edges are 10..13. 9.5 and 13.5 lie beyond them, 13 is the eastern edge, and 12.99
  // is just inside the last column.
  const std::vector<double> xs{9.5, 10, 10.5, 11, 12.99, 13, 13.5};
  // The Y edges run 22 (north) to 20. 22.5 and 19.5 lie beyond them, 22 is the northern edge and
  // 20 the southern one.
  const std::vector<double> ys{22.5, 22, 21.5, 21, 20.5, 20, 19.5};
  // TCellMatch is given the map's own GetPointVal messages, so even the failing positions must
  // give the same pair as the one-by-one lookup.
  const TCellMatch match(other.get(), xs, ys, TMap::kGetPointValColumnMessage, TMap::kGetPointValRowMessage);
  int failures = 0;
  for (long i = 0; i < static_cast<long>(ys.size()); ++i)
    for (long j = 0; j < static_cast<long>(xs.size()); ++j) {
      SCOPED_TRACE(std::to_string(xs[j]) + ", " + std::to_string(ys[i]));
      const auto expected = LookUpOneByOne(other.get(), xs[j], ys[i]);
      EXPECT_EQ(LookUpMatched(match, j, i), expected);
      // Counts the positions whose lookup threw.
      failures += !expected.second.empty();
    }
  // Makes sure the 49 positions include failing ones; without them, the messages would not be
  // compared at all.
  EXPECT_GT(failures, 0);
}

TEST(TCellMatch, ReportsTheXLookUpBeforeTheYLookUpAndBothBeforeTheRangeChecks) {
  TMapPtr other =
      GridFromText("ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n1 2\n3 4\n");
  // x: outside, on the eastern edge (index out of range), inside; the same for y.
  const TCellMatch match(other.get(), {-1, 2, 0.5}, {3, 2, 0.5}, kColumnOut, kRowOut);
  struct Case {
    const char* name;
    long j, i;
    const char* message;
  };
  // The map covers x 0..2 and y 0..2. At (0, 0), x -1 fails the axis, so the axis message comes
  // first although y 3 fails too. At (1, 1), x 2 passes the axis but not the column range, and the
  // column check comes before the row check. At (2, 1), the row check is reached only because x
  // 0.5 is inside.
  const Case cases[] = {
      {"x outside, y outside", 0, 0, "Ordinate is out of range in TAxis::GetIndex"},
      {"x on the edge, y outside", 1, 0, "Ordinate is out of range in TAxis::GetIndex"},
      {"x on the edge, y on the edge", 1, 1, kColumnOut},
      {"x inside, y on the edge", 2, 1, kRowOut},
      {"x on the edge, y inside", 1, 2, kColumnOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Check must throw the message of the first step that fails for that column and row.
    EXPECT_THROWS_TEXT(match.Check(c.j, c.i), c.message);
  }
  // x 0.5, y 0.5 lies in column 0 of the southern row, which the text fills with 3.
  EXPECT_EQ(match.Value(2, 2), 3);
}

// Rows-outer steps x fastest within each y, and columns-outer steps y fastest within each x. With
// 3 columns and 2 rows, each order calls back six times.
TEST(CellLoops, VisitTheCellsInTheirOrders) {
  std::vector<std::pair<long, long>> rowsOuter, columnsOuter;
  cellloops::ForEachCellRowsOuter(3, 2, [&](long x, long y) { rowsOuter.emplace_back(x, y); });
  cellloops::ForEachCellColumnsOuter(3, 2, [&](long x, long y) { columnsOuter.emplace_back(x, y); });
  const std::vector<std::pair<long, long>> byRows{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  const std::vector<std::pair<long, long>> byColumns{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
  EXPECT_EQ(rowsOuter, byRows);
  EXPECT_EQ(columnsOuter, byColumns);
}
// What TAxis::GetIndex gives for the ordinate: the index, or the message thrown.
std::pair<long, std::string> IndexOneByOne(const TAxis& axis, double ordinate, char selector) {
  try {
    return {axis.GetIndex(ordinate, selector), ""};
  } catch (const char* message) {
    return {0, message};
  }
}

// The index Find gives, or the message it throws, in the same pair form as IndexOneByOne.
std::pair<long, std::string> IndexFound(const cellloops::TEdgeLookup& lookup, double ordinate) {
  try {
    return {lookup.Find(ordinate), ""};
  } catch (const char* message) {
    return {0, message};
  }
}

TEST(TEdgeLookup, FindsWhatTheScanOfTheAxisFinds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<double> ordinates;
  };
  // The shapes cover both directions, sums of tenths that miss their decimals, repeated points,
  // signed zeros, axes that turn back, a NaN point, one point and none. For each shape, the lookup
  // must agree with GetIndex on index and message.
  const Case cases[] = {
      {"regular, ascending", {0, 1, 2, 3, 4}},
      {"regular, descending", {4, 3, 2, 1, 0}},
      {"stepped by a tenth", {0.3, 0.4, 0.5, 0.6000000000000001, 0.7000000000000001, 0.8000000000000002}},
      {"irregular, ascending", {-5, -4.5, 0, 0.25, 10}},
      {"irregular, descending", {10, 9.75, 2, -1, -1.5}},
      {"equal neighbours", {0, 1, 1, 1, 2, 3}},
      {"equal neighbours, descending", {3, 2, 2, 1}},
      {"both zeros", {-1, -0.0, 0.0, 1}},
      {"turning back", {0, 2, 1, 3, 0.5, 4}},
      {"turning back to an equal span", {0, 3, 0, 3}},
      {"all equal", {2, 2, 2}},
      {"one point", {5}},
      {"a NaN point", {0, 1, nan, 3}},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    for (char selector : {'X', 'Y'}) {
      SCOPED_TRACE(std::string(c.name) + ", selector " + selector);
      // Each point gets -7 as its other coordinate, so only the selected ordinate varies from
      // point to point.
      TAxis axis(1);
      for (double o : c.ordinates) axis.AddPoint(selector == 'X' ? new TPoint(o, -7) : new TPoint(-7, o));
      // Every point, the ordinates just beside it and halfway to the next, and
      // ordinates beyond the ends and of no number.
      std::vector<double> probes{nan, inf, -inf, -100, 100};
      // For each point, the probes are the point itself, the nearest doubles below and above it,
      // and the midpoint to the next point. For points 1 and 2, that gives 1, the largest double
      // below 1, the smallest above 1, and 1.5.
      for (std::size_t k = 0; k < c.ordinates.size(); ++k) {
        const double o = c.ordinates[k];
        probes.insert(probes.end(), {o, std::nextafter(o, -inf), std::nextafter(o, inf)});
        if (k + 1 < c.ordinates.size()) probes.push_back(o + (c.ordinates[k + 1] - o) / 2);
      }
      // Built once all points are on the axis, then used for every probe.
      const cellloops::TEdgeLookup lookup(&axis, selector);
      for (double probe : probes) {
        SCOPED_TRACE(probe);
        EXPECT_EQ(IndexFound(lookup, probe), IndexOneByOne(axis, probe, selector));
      }
    }
  }
}

// Each of the 64 patterns marks columns with bits 0..2 and rows with bits 3..5. A cell fails when
// its column or its row does. Pattern 9, for example, fails column 0 and row 0.
TEST(FirstFailingCell, IsTheFirstFailingCellOfTheVisit) {
  // Every pattern of failing columns and rows of a 3 x 3 grid, and grids without
  // cells, against visiting the cells in each order.
  const long columns = 3, rows = 3;
  for (unsigned pattern = 0; pattern < (1u << (columns + rows)); ++pattern) {
    std::vector<char> columnFails(columns), rowFails(rows);
    for (long k = 0; k < columns; ++k) columnFails[k] = (pattern >> k) & 1;
    for (long k = 0; k < rows; ++k) rowFails[k] = (pattern >> (columns + k)) & 1;
    for (auto order : {cellloops::TCellOrder::RowsOuter, cellloops::TCellOrder::ColumnsOuter}) {
      SCOPED_TRACE(std::to_string(pattern) + (order == cellloops::TCellOrder::RowsOuter ? " rows" : " columns"));
      std::vector<std::pair<long, long>> failing;
      const auto visit = [&](long x, long y) {
        if (columnFails[x] || rowFails[y]) failing.emplace_back(x, y);
      };
      if (order == cellloops::TCellOrder::RowsOuter)
        cellloops::ForEachCellRowsOuter(columns, rows, visit);
      else
        cellloops::ForEachCellColumnsOuter(columns, rows, visit);
      long x = -1, y = -1;
      const bool fails = cellloops::FirstFailingCell(order, columnFails, rowFails, x, y);
      // ASSERT, because without a failing cell there is no front to compare.
      ASSERT_EQ(fails, !failing.empty());
      if (fails) {
        EXPECT_EQ(std::make_pair(x, y), failing.front());
      }
      // An empty row list or column list means a grid without cells, so nothing can fail, whatever
      // the other list holds.
      EXPECT_FALSE(cellloops::FirstFailingCell(order, columnFails, {}, x, y));
      EXPECT_FALSE(cellloops::FirstFailingCell(order, {}, rowFails, x, y));
    }
  }
}

TEST(MapWithoutRows, RefusesNegativeDimensionsAsTheSizedConstructorDoes) {
  EXPECT_THROWS_TEXT(cellloops::MapWithoutRows(1, -1, 2), "Dimensions are negative in TMap::TMap");
  EXPECT_THROWS_TEXT(cellloops::MapWithoutRows(1, 2, -1), "Dimensions are negative in TMap::TMap");
  // Resolution 0.5, 3 columns and 2 rows; the rows are then filled through MakeRows, which passes
  // each row index with that row's cells.
  auto map = cellloops::MapWithoutRows(0.5, 3, 2);
  cellloops::MakeRows(map.get(), [](long row, double* cells) {
    // Row r, column c gets 10r + c; row 1, column 2 holds 12, for example. This shows each row
    // reached its own place.
    for (long column = 0; column < 3; ++column) cells[column] = 10.0 * row + column;
  });
  EXPECT_EQ(map->MbrVecValues, (std::vector<std::vector<double>>{{0, 1, 2}, {10, 11, 12}}));
  // -9999 is expected as the no-data value, though none is passed.
  EXPECT_EQ(map->GetNoData(), -9999);
  EXPECT_EQ(map->GetResolution(), 0.5);
}
}  // namespace
