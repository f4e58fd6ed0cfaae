/*
 * Checks the TMapTools region operations. FindPatchExtent and BufferIndices work on blocks of row
 * and column indices, and FillBlock writes such a block. Extract and Insert cut cells out, or
 * write them in, by their coordinates. Intersection cuts from two maps the parts over their common
 * extent. Maps come from grid text through Grid, from values with hand-built axes (AscendingGrid,
 * FromEdges), or from grid files in the tests' data directory. Refusals are checked by message and
 * by the destination's cells staying as they were. The last tests run Intersection, Extract and
 * Insert together on two real grids that overlap.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "TARCGISFileTools.h"
#include "TAxis.h"
#include "TMapTools.h"
#include "TPoint.h"
#include "TestSupport.h"

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Messages thrown by the map tools and axes, shared by several tests.
const char* const kOrdinateRange = "Ordinate is out of range in TAxis::GetIndex";
const char* const kNoIntersection = "Maps do not intersect in TMapTools::Intersection";
const char* const kNorthWestOutside = "Insert map's NW corner is outside of the destination map in TMapTools::Insert";
const char* const kSouthEastOutside = "Insert map's SE corner is outside of the destination map in TMapTools::Insert";

// A grid read from text: `cells` lists the rows from the north.
TMapPtr Grid(long columns, long rows, double xll, double yll, double cellSize, const std::string& cells,
             double noData = -9999) {
  // The header keys follow the grid text GridFromText reads; cells is appended as given, so it
  // must hold rows lines of columns values.
  std::ostringstream text;
  text << "ncols " << columns << "\nnrows " << rows << "\nxllcorner " << xll << "\nyllcorner " << yll << "\ncellsize "
       << cellSize << "\nNODATA_value " << noData << "\n"
       << cells << "\n";
  return GridFromText(text.str());
}

// A grid whose rows count from the south: the Y ordinates grow with the row index.
// `values` lists the rows from row 0.
TMapPtr AscendingGrid(double xll, double yll, double cellSize, const std::vector<std::vector<double>>& values) {
  // values needs at least one row, because the column count is read from row 0.
  const long rows = static_cast<long>(values.size());
  const long columns = static_cast<long>(values[0].size());
  auto map = std::make_unique<TMap>(cellSize, columns, rows);
  TAxis xs(cellSize), ys(cellSize);
  // Axis points are cell centres. Column x sits at xll + (x + 0.5) * cellSize, so column 2 of a
  // unit grid from 0 sits at 2.5.
  for (long x = 0; x < columns; ++x) xs.AddPoint(new TPoint(xll + (x + 0.5) * cellSize, yll));
  for (long y = 0; y < rows; ++y) ys.AddPoint(new TPoint(xll, yll + (y + 0.5) * cellSize));
  // These setters take centre axes; FromEdges uses the interval setters, which take edges.
  map->SetXAxis(&xs);
  map->SetYAxis(&ys);
  for (long y = 0; y < rows; ++y)
    for (long x = 0; x < columns; ++x) map->SetPoint(x, y, values[y][x]);
  return map;
}

// A map set up from its edge points alone, for geometry no grid file gives.
TMapPtr FromEdges(const std::vector<double>& xEdges, const std::vector<double>& yEdges) {
  // n edges bound n - 1 cells, so each dimension is one less than its edge count. The edges may be
  // uneven, as in the Insert refusal cases.
  auto map = std::make_unique<TMap>(1.0, static_cast<long>(xEdges.size()) - 1, static_cast<long>(yEdges.size()) - 1);
  TAxis xs(1.0), ys(1.0);
  for (double x : xEdges) xs.AddPoint(new TPoint(x, 0));
  for (double y : yEdges) ys.AddPoint(new TPoint(0, y));
  map->SetXAxisInterval(&xs);
  map->SetYAxisInterval(&ys);
  // Every cell holds 5.
  map->InitValues(5);
  return map;
}

// The X or the Y of each point on the axis, in axis order.
std::vector<double> Centres(const TAxis* axis, char selector) {
  std::vector<double> centres;
  for (const TPoint* point : axis->MbrVecPoints) centres.push_back(selector == 'X' ? point->GetX() : point->GetY());
  return centres;
}

// The block of cells x1..x2, y1..y2 of a map, rows first.
std::vector<std::vector<double>> Block(const TMap* map, long x1, long x2, long y1, long y2) {
  std::vector<std::vector<double>> block;
  for (long y = y1; y <= y2; ++y)
    block.emplace_back(map->MbrVecValues[y].begin() + x1, map->MbrVecValues[y].begin() + x2 + 1);
  return block;
}

std::vector<std::vector<double>> AllCells(const TMap* map) {
  return Block(map, 0, map->GetXDim() - 1, 0, map->GetYDim() - 1);
}

TMapPtr LoadTestGrid(const std::string& name) {
  // GRIDTALLY_SOURCE_DIR comes from the build. The loaded map is handed to a TMapPtr, which frees
  // it.
  return TMapPtr(TARCGISFileTools::LoadARCGISFile(std::string(GRIDTALLY_SOURCE_DIR) + "/tests/data/" + name));
}

// ---- blocks by index ----

TEST(FindPatchExtent, GivesTheSmallestBlockHoldingEveryMatchingCell) {
  // Column 1, row 4 and column 3, row 2 hold 4; only column 0, row 0 holds 7.
  TMapPtr map = Grid(4, 5, 0, 0, 1, "7 0 0 0\n0 0 0 0\n0 0 0 4\n0 0 0 0\n0 4 0 0");
  // Gives the NaN case a NaN cell, showing that NaN does not match even that.
  map->SetPoint(2, 1, kNaN);
  struct Case {
    const char* name;
    double value;
    long north, south, west, east;
  };
  const Case cases[] = {
      {"two scattered cells", 4, 2, 4, 1, 3},
      {"many cells", 0, 0, 4, 0, 3},
      {"only the first cell", 7, 0, 0, 0, 0},
      {"no cell: the same answer", 9, 0, 0, 0, 0},
      {"NaN matches nothing, not even a NaN cell", kNaN, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    long north = -5, south = -5, west = -5, east = -5;
    // The sides start at -5, so each case shows they are written. With no match, the answer is 0,
    // 0, 0, 0, the same as a match at cell (0, 0) alone.
    TMapTools::FindPatchExtent(map.get(), c.value, north, south, west, east);
    EXPECT_EQ(north, c.north);
    EXPECT_EQ(south, c.south);
    EXPECT_EQ(west, c.west);
    EXPECT_EQ(east, c.east);
  }
  TMap empty(1.0);
  long north = -5, south = -5, west = -5, east = -5;
  // A map without cells also gives zeros.
  TMapTools::FindPatchExtent(&empty, 0, north, south, west, east);
  EXPECT_EQ(std::vector<long>({north, south, west, east}), std::vector<long>({0, 0, 0, 0}));
}

TEST(BufferIndices, MovesEachSideByTheMarginAndStopsAtTheBorder) {
  TMap map(1.0, 7, 10);  // columns 0..6, rows 0..9
  struct Case {
    const char* name;
    long margin;
    long block[4];     // north, south, west, east
    long expected[4];  // the same after the call
  };
  // First case traced: north 1 - 2 = -1 stops at 0, south 3 + 2 = 5, west 5 - 2 = 3, and east 6 +
  // 2 = 8 stops at column 6 of the 7.
  const Case cases[] = {
      {"stops at the north, west and east borders", 2, {1, 3, 5, 6}, {0, 5, 3, 6}},
      {"margin 0 leaves an inner block", 0, {2, 4, 2, 3}, {2, 4, 2, 3}},
      {"negative margin moves the sides inward", -1, {2, 6, 1, 5}, {3, 5, 2, 4}},
      {"a wide margin gives the whole map", 20, {4, 4, 3, 3}, {0, 9, 0, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    long north = c.block[0], south = c.block[1], west = c.block[2], east = c.block[3];
    TMapTools::BufferIndices(&map, c.margin, north, south, west, east);
    EXPECT_EQ(std::vector<long>({north, south, west, east}),
              std::vector<long>(std::begin(c.expected), std::end(c.expected)));
  }
}

TEST(FillBlock, SetsExactlyTheCellsOfTheBlock) {
  TMapPtr map = Grid(4, 3, 0, 0, 1, "0 0 0 0\n0 0 0 0\n0 0 0 0");
  // Arguments run value, north, south, west, east; rows 1..2 of columns 1..2 become 7.
  TMapTools::FillBlock(map.get(), 7, 1, 2, 1, 2);
  TMapTools::FillBlock(map.get(), -9999, 0, 0, 3, 3);  // one cell; the no-data value is a value like any
  const std::vector<std::vector<double>> expected{{0, 0, 0, -9999}, {0, 7, 7, 0}, {0, 7, 7, 0}};
  EXPECT_EQ(AllCells(map.get()), expected);
}

TEST(FillBlock, RefusesABadBlockBeforeWritingAnything) {
  TMapPtr map = Grid(4, 3, 0, 0, 1, "1 2 3 4\n5 6 7 8\n9 10 11 12");
  const auto before = AllCells(map.get());
  struct Case {
    const char* name;
    long north, south, west, east;
    const char* message;
  };
  // Order is checked before range: north 3 past south 2 reports the order, not the range. With
  // both columns past the map, the eastern message is the one expected.
  const Case cases[] = {
      {"north after south, both out of range", 3, 2, 0, 0,
       "Northern edge must be less than southern edge in TMapTools::FillBlock"},
      {"west after east", 0, 0, 2, 1, "Western edge must be less than eastern edge in TMapTools::FillBlock"},
      {"negative north", -1, 1, 0, 0, "Northern ordinate is out of range in TMapTools::FillBlock"},
      {"south equal to the number of rows", 0, 3, 0, 0, "Southern ordinate is out of range in TMapTools::FillBlock"},
      {"west below 0", 0, 1, -1, 2, "Western ordinate is out of range in TMapTools::FillBlock"},
      {"east equal to the number of columns", 0, 1, 2, 4, "Eastern ordinate is out of range in TMapTools::FillBlock"},
      {"both columns beyond the map", 0, 1, 5, 6, "Eastern ordinate is out of range in TMapTools::FillBlock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROWS_TEXT(TMapTools::FillBlock(map.get(), 0, c.north, c.south, c.west, c.east), c.message);
    // A refused block leaves every cell as it was.
    EXPECT_EQ(AllCells(map.get()), before);
  }
}

// ---- sub-maps by coordinates ----

// 4 columns, 3 rows of 2 x 2 from (10, 20): X edges 10..18, Y edges 26 (north)..20.
TMapPtr ExtractSource() { return Grid(4, 3, 10, 20, 2, "1 2 3 4\n5 6 7 8\n9 10 11 -1", -1); }

TEST(Extract, CutsTheCellsHoldingTheCornersAndAllBetween) {
  TMapPtr source = ExtractSource();
  struct Case {
    const char* name;
    double a[2], b[2];
    std::vector<std::vector<double>> cells;
    std::vector<double> xs, ys;
  };
  // The source's X edges are 10, 12, 14, 16, 18, and its Y edges run 26 down to 20. 12.5 and 15.9
  // fall in columns 1 and 2, and 25.9 and 21 fall in rows 0 and 2. The part is therefore columns
  // 1..2 of every row, with centres 13, 15 and 25, 23, 21.
  const Case cases[] = {
      {"south-west and north-east corners",
       {12.5, 21},
       {15.9, 25.9},
       {{2, 3}, {6, 7}, {10, 11}},
       {13, 15},
       {25, 23, 21}},
      {"the same points swapped", {15.9, 25.9}, {12.5, 21}, {{2, 3}, {6, 7}, {10, 11}}, {13, 15}, {25, 23, 21}},
      {"north-west and south-east corners",
       {12.5, 25.9},
       {15.9, 21},
       {{2, 3}, {6, 7}, {10, 11}},
       {13, 15},
       {25, 23, 21}},
      {"two points in one cell", {17, 21}, {16.5, 20.5}, {{-1}}, {17}, {21}},
      {"an inner edge belongs to the greater coordinates", {12, 22}, {12, 22}, {{6}}, {13}, {23}},
      {"the outer edges of greatest coordinate belong to the last cells",
       {10, 20},
       {18, 26},
       {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, -1}},
       {11, 13, 15, 17},
       {25, 23, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPoint a(c.a[0], c.a[1]), b(c.b[0], c.b[1]);
    TMapPtr part(TMapTools::Extract(source.get(), &a, &b));
    EXPECT_EQ(AllCells(part.get()), c.cells);
    EXPECT_EQ(Centres(part->GetXAxis(), 'X'), c.xs);
    EXPECT_EQ(Centres(part->GetYAxis(), 'Y'), c.ys);
    // The part keeps the source's 2-unit cells.
    EXPECT_EQ(part->GetResolution(), 2);
    EXPECT_EQ(part->GetNoData(), -9999);  // the source's -1 is copied as a plain value
  }
}

TEST(Extract, RefusesAPointOutsideTheMapOrNotANumber) {
  TMapPtr source = ExtractSource();
  // 9.9 lies west of X edge 10, and 26.1 lies north of Y edge 26.
  TPoint inside(11, 21), west(9.9, 21), north(11, 26.1), notANumber(11, kNaN);
  EXPECT_THROWS_TEXT(TMapTools::Extract(source.get(), &west, &inside), kOrdinateRange);
  EXPECT_THROWS_TEXT(TMapTools::Extract(source.get(), &inside, &north), kOrdinateRange);
  // NaN gets its own message rather than the axis range message.
  EXPECT_THROWS_TEXT(TMapTools::Extract(source.get(), &inside, &notANumber),
                     "Corner ordinate is not a number in TMapTools::Extract");
}

TEST(Insert, PlacesEachCellAtItsCoordinates) {
  struct Case {
    const char* name;
    TMapPtr source;
    std::vector<std::vector<double>> expected;
  };
  // Smaller cells traced: the source covers X 1..3 and Y 1..2, all within destination row 2, and
  // its centres 1.25, 1.75, 2.25, 2.75 fall in columns 1, 1, 2, 2. Source row 1 is written after
  // row 0, so 6 and 8 stay. Larger cells traced: centres (1, 1) and (3, 1) fall in columns 1 and 3
  // of row 2, since Y 1 belongs to the row above it.
  Case cases[] = {
      {"aligned cells of one size replace exactly the cells under them",
       Grid(2, 2, 1, 1, 1, "1 2\n3 -9999", -5),
       {{0, 0, 0, 0, 0}, {0, 1, 2, 0, 0}, {0, 3, -9999, 0, 0}, {0, 0, 0, 0, 0}}},
      {"smaller cells: the last one written into a cell wins, row by row",
       Grid(4, 2, 1, 1, 0.5, "1 2 3 4\n5 6 7 8"),
       {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 6, 8, 0, 0}, {0, 0, 0, 0, 0}}},
      {"larger cells write only the cells holding their centres",
       Grid(2, 1, 0, 0, 2, "1 2"),
       {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 1, 0, 2, 0}, {0, 0, 0, 0, 0}}},
      {"corners on the destination's outer edges",
       Grid(5, 4, 0, 0, 1, "1 1 1 1 1\n2 2 2 2 2\n3 3 3 3 3\n4 4 4 4 4"),
       {{1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}, {3, 3, 3, 3, 3}, {4, 4, 4, 4, 4}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The destination has 5 x 4 unit cells, X 0..5 and Y 4 down to 0.
    TMapPtr destination = Grid(5, 4, 0, 0, 1, "0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0", -7);
    TMapTools::Insert(destination.get(), c.source.get());
    EXPECT_EQ(AllCells(destination.get()), c.expected);
    // The destination keeps its own no-data value and size, whatever the source's are.
    EXPECT_EQ(destination->GetNoData(), -7);
    EXPECT_EQ(destination->GetXDim(), 5);
  }
}

TEST(Insert, IntoACopyOfItselfChangesNothing) {
  const std::string cells = "1 2 3\n4 5 6";
  // Both maps come from the same text, so each source cell's centre lies in the destination cell
  // at the same index.
  TMapPtr destination = Grid(3, 2, -3.5, 7.25, 0.5, cells);
  TMapPtr source = Grid(3, 2, -3.5, 7.25, 0.5, cells);
  TMapTools::Insert(destination.get(), source.get());
  EXPECT_EQ(AllCells(destination.get()), AllCells(source.get()));
}

TEST(Insert, CopiesABlockTooLargeForTheCachesWhole) {
  // 2100 x 1000 cells, 16.8 MB, are copied past the caches; one column east of the
  // destination's first, each row starts off a 16-byte boundary and ends with a
  // value left out of the pairs.
  const long columns = 2100, rows = 1000;
  const auto zeros = [](long across, long down) {
    std::string row;
    for (long x = 0; x < across; ++x) row += "0 ";
    std::string text;
    for (long y = 0; y < down; ++y) text += row + "\n";
    return text;
  };
  // The destination has a one-cell border around the source, which lands on rows 1..rows and
  // columns 1..columns.
  TMapPtr destination = Grid(columns + 2, rows + 2, 0, 0, 1, zeros(columns + 2, rows + 2));
  TMapPtr source = Grid(columns, rows, 1, 1, 1, zeros(columns, rows));
  // Every destination cell is set to -1; only the border should keep it.
  for (auto& row : destination->MbrVecValues) std::fill(row.begin(), row.end(), -1.0);
  for (long y = 0; y < rows; ++y)
    for (long x = 0; x < columns; ++x) source->MbrVecValues[y][x] = y * columns + x + 0.25;
  TMapTools::Insert(destination.get(), source.get());
  long wrong = 0;
  for (long y = 0; y < rows + 2; ++y)
    for (long x = 0; x < columns + 2; ++x) {
      const bool inside = x >= 1 && x <= columns && y >= 1 && y <= rows;
      const double expected = inside ? source->MbrVecValues[y - 1][x - 1] : -1.0;
      // Mismatches over the 2.1 million cells are counted rather than reported one by one.
      wrong += destination->MbrVecValues[y][x] != expected;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(Insert, RefusesBeforeWritingAnything) {
  struct Case {
    const char* name;
    TMapPtr source;
    const char* message;
  };
  // The destination is 3 x 3 from the origin. A source from (-0.5, 1) starts west of X 0, one from
  // (1, 2.5) reaches Y 4.5 north of Y 3, one from (2, 1) reaches X 4, and one from (1, -0.5)
  // starts south of Y 0.
  Case cases[] = {
      {"NW corner west of the destination", Grid(2, 2, -0.5, 1, 1, "1 1\n1 1"), kNorthWestOutside},
      {"NW corner north of the destination", Grid(2, 2, 1, 2.5, 1, "1 1\n1 1"), kNorthWestOutside},
      {"NW corner outside and SE corner too", FromEdges({-1, 5}, {5, -1}), kNorthWestOutside},
      {"SE corner east of the destination", Grid(2, 2, 2, 1, 1, "1 1\n1 1"), kSouthEastOutside},
      {"SE corner south of the destination", Grid(2, 2, 1, -0.5, 1, "1 1\n1 1"), kSouthEastOutside},
      // Row 0's centre lies half a cell south of its first edge, below the
      // destination, though both corners lie inside.
      {"a cell centre outside the destination", FromEdges({1, 2}, {0, 1}), kOrdinateRange},
      // Cell (1, 0) comes before cell (0, 1): its centre lies on the eastern edge,
      // in no column, while row 1's centre lies south of the destination.
      {"the first failing cell row by row decides", FromEdges({2, 3, 3}, {1, 0, 2}),
       "LngX is out of range in TMap::SetPoint (TPoint*)"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMapPtr destination = Grid(3, 3, 0, 0, 1, "1 2 3\n4 5 6\n7 8 9");
    const auto before = AllCells(destination.get());
    EXPECT_THROWS_TEXT(TMapTools::Insert(destination.get(), c.source.get()), c.message);
    // A refused insert leaves every destination cell as it was, even when cells before the failing
    // one could be placed.
    EXPECT_EQ(AllCells(destination.get()), before);
  }
}

// ---- intersection ----

struct IntersectionParts {
  TMapPtr first, second;
};

IntersectionParts Intersect(TMap* a, TMap* b) {
  TMap* first = nullptr;
  TMap* second = nullptr;
  // Intersection returns two new maps through its reference parameters; wrapping them at once
  // hands them to TMapPtr owners.
  TMapTools::Intersection(a, b, first, second);
  return {TMapPtr(first), TMapPtr(second)};
}

TEST(Intersection, AlignedMapsGivePartsOfEqualShapeAndCoordinates) {
  // Common extent: X 2..4, Y 1..3.
  struct Case {
    const char* name;
    TMapPtr a, b;
    std::vector<std::vector<double>> aCells, bCells;
    std::vector<double> ys;
  };
  // a covers X 0..4, Y 0..3, and b covers X 2..6, Y 1..5. The common extent X 2..4, Y 1..3 is
  // columns 2..3 of a's rows 0..1 and columns 0..1 of b's rows 2..3.
  Case cases[] = {
      {"Y descending with the row, as read from files",
       Grid(4, 3, 0, 0, 1, "1 2 3 4\n5 6 7 8\n9 10 11 12"),
       Grid(4, 4, 2, 1, 1, "21 22 23 24\n25 26 27 28\n29 30 31 32\n33 34 35 36"),
       {{3, 4}, {7, 8}},
       {{29, 30}, {33, 34}},
       {2.5, 1.5}},
      {"Y ascending with the row",
       AscendingGrid(0, 0, 1, {{9, 10, 11, 12}, {5, 6, 7, 8}, {1, 2, 3, 4}}),
       AscendingGrid(2, 1, 1, {{33, 34, 35, 36}, {29, 30, 31, 32}, {25, 26, 27, 28}, {21, 22, 23, 24}}),
       {{7, 8}, {3, 4}},
       {{33, 34}, {29, 30}},
       {1.5, 2.5}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    IntersectionParts parts = Intersect(c.a.get(), c.b.get());
    EXPECT_EQ(AllCells(parts.first.get()), c.aCells);
    EXPECT_EQ(AllCells(parts.second.get()), c.bCells);
    for (const TMap* part : {parts.first.get(), parts.second.get()}) {
      EXPECT_EQ(Centres(part->GetXAxis(), 'X'), std::vector<double>({2.5, 3.5}));
      // The Y centres keep the inputs' direction: 2.5 then 1.5 for maps read from text, 1.5 then
      // 2.5 for ascending ones.
      EXPECT_EQ(Centres(part->GetYAxis(), 'Y'), c.ys);
    }
  }
}

TEST(Intersection, TakesTheCellsWhoseCentresLieInTheCommonExtent) {
  // Common extent X 1..4, Y 1..4. The 2-unit cell spanning 3..5 has its centre on
  // the common edge and half of it inside: it belongs to the part.
  TMapPtr fine = Grid(4, 4, 0, 0, 1, "1 2 3 4\n5 6 7 8\n9 10 11 12\n13 14 15 16");
  TMapPtr coarse = Grid(2, 2, 1, 1, 2, "21 22\n23 24");
  IntersectionParts parts = Intersect(fine.get(), coarse.get());
  EXPECT_EQ(AllCells(parts.first.get()), std::vector<std::vector<double>>({{2, 3, 4}, {6, 7, 8}, {10, 11, 12}}));
  // The coarse centres at X and Y 2 and 4 all lie within 1..4, so the second part is the whole
  // coarse map.
  EXPECT_EQ(AllCells(parts.second.get()), AllCells(coarse.get()));

  // Offset by half a cell: the cells cut in two by a common edge count.
  TMapPtr shifted = Grid(4, 4, 0.5, 0.5, 1, "1 2 3 4\n5 6 7 8\n9 10 11 12\n13 14 15 16");
  parts = Intersect(fine.get(), shifted.get());
  // The common extent is 0.5..4. Fine column 0 has its centre 0.5 on the western common edge, and
  // shifted column 3 has its centre 4 on the eastern one, so both parts keep four columns and four
  // rows.
  EXPECT_EQ(parts.first->GetXDim(), 4);
  EXPECT_EQ(parts.first->GetYDim(), 4);
  EXPECT_EQ(parts.second->GetXDim(), 4);
  EXPECT_EQ(parts.second->GetYDim(), 4);
}

TEST(Intersection, RefusesMapsWithoutCommonCellsAndLeavesTheReferences) {
  TMapPtr a = Grid(2, 2, 0, 0, 1, "1 2\n3 4");
  struct Case {
    const char* name;
    TMapPtr b;
  };
  // In the last case, b's X 1.6..3.6 overlaps a's column 1 (1..2) by 0.4, but neither map has a
  // centre in 1.6..2.
  Case cases[] = {
      {"apart", Grid(2, 2, 5, 5, 1, "1 2\n3 4")},
      {"apart on X only", Grid(2, 2, 3, 0, 1, "1 2\n3 4")},
      {"touching along an edge", Grid(2, 2, 2, 0, 1, "1 2\n3 4")},
      {"touching at a corner", Grid(2, 2, -2, 2, 1, "1 2\n3 4")},
      {"overlapping by less than half a cell", Grid(2, 2, 1.6, 0, 1, "1 2\n3 4")},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMap* first = nullptr;
    TMap* second = nullptr;
    EXPECT_THROWS_TEXT(TMapTools::Intersection(a.get(), c.b.get(), first, second), kNoIntersection);
    EXPECT_THROWS_TEXT(TMapTools::Intersection(c.b.get(), a.get(), first, second), kNoIntersection);
    // Both references stay null after either refusal.
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
  }
}

TEST(Intersection, WhenTheSecondPartFailsTheCallerOwnsTheFirst) {
  TMapPtr a = Grid(2, 2, 0, 0, 1, "1 2\n3 4");
  // Edge axes of two resolutions: a map cannot be built from its centre axes.
  TMapPtr b = std::make_unique<TMap>(1.0, 2, 2);
  TAxis xs(1.0), ys(2.0);
  for (double x : {1, 2, 3}) xs.AddPoint(new TPoint(x, 0));
  for (double y : {3, 2, 1}) ys.AddPoint(new TPoint(0, y));
  b->SetXAxisInterval(&xs);
  b->SetYAxisInterval(&ys);
  TMap* first = nullptr;
  TMap* second = nullptr;
  // The first part is made from a before b's part fails, and is left in first.
  EXPECT_THROWS_TEXT(TMapTools::Intersection(a.get(), b.get(), first, second),
                     "Axes resolutions do not match in TMap::TMap");
  TMapPtr firstPart(first);
  ASSERT_NE(firstPart, nullptr);
  // a covers X 0..2, Y 0..2 and b covers X 1..3, Y 1..3, so a's part is its one cell at column 1,
  // row 0, which holds 2.
  EXPECT_EQ(AllCells(firstPart.get()), std::vector<std::vector<double>>({{2}}));
  EXPECT_EQ(second, nullptr);
}

// ---- real grids ----

// Two grids of one cell size with aligned cells: cellmap covers X 1..11, Y 1..11,
// the resistance grid X 0..10, Y 0..10.
class RealGrids : public ::testing::Test {
 protected:
  // The fixture is built afresh for each test, so the Insert in one test does not carry into the
  // other.
  TMapPtr MbrCellmap = LoadTestGrid("circuitscape-cellmap10x10.asc");
  TMapPtr MbrResistance = LoadTestGrid("omniscape-discrete_resistance.asc");
};

TEST_F(RealGrids, IntersectionExtractAndInsertAgreeOnTheOverlap) {
  IntersectionParts parts = Intersect(MbrCellmap.get(), MbrResistance.get());
  ASSERT_EQ(parts.first->GetXDim(), 9);
  ASSERT_EQ(parts.first->GetYDim(), 9);
  // The overlap is the cellmap's columns 0..8 of rows 1..9 and the resistance grid's columns 1..9
  // of rows 0..8.
  EXPECT_EQ(AllCells(parts.first.get()), Block(MbrCellmap.get(), 0, 8, 1, 9));
  EXPECT_EQ(AllCells(parts.second.get()), Block(MbrResistance.get(), 1, 9, 0, 8));
  EXPECT_EQ(Centres(parts.first->GetXAxis(), 'X'), Centres(parts.second->GetXAxis(), 'X'));
  EXPECT_EQ(Centres(parts.first->GetYAxis(), 'Y'), Centres(parts.second->GetYAxis(), 'Y'));

  // The common extent's corners cut the same part out of the resistance grid.
  TPoint southWest(1, 1), northEast(10, 10);
  // X and Y 10 are the resistance grid's outer eastern and northern edges, which belong to its
  // last cells. 1 is an inner edge, which belongs to the cells of greater coordinates. The part is
  // therefore columns 1..9 and rows 0..8.
  TMapPtr extracted(TMapTools::Extract(MbrResistance.get(), &southWest, &northEast));
  EXPECT_EQ(AllCells(extracted.get()), AllCells(parts.second.get()));

  // Inserting the cellmap's part overwrites the overlap and nothing else.
  auto expected = AllCells(MbrResistance.get());
  for (long y = 0; y <= 8; ++y)
    for (long x = 1; x <= 9; ++x) expected[y][x] = MbrCellmap->MbrVecValues[y + 1][x - 1];
  TMapTools::Insert(MbrResistance.get(), parts.first.get());
  EXPECT_EQ(AllCells(MbrResistance.get()), expected);
}

TEST_F(RealGrids, DisjointPartsDoNotIntersectAndCannotBeInserted) {
  // a and b pick columns and rows 0..3, c and d pick 6..9, leaving two cells between them.
  TPoint a(0.5, 9.5), b(3.5, 6.5), c(6.5, 3.5), d(9.5, 0.5);
  TMapPtr northWest(TMapTools::Extract(MbrResistance.get(), &a, &b));
  TMapPtr southEast(TMapTools::Extract(MbrResistance.get(), &c, &d));
  EXPECT_EQ(AllCells(northWest.get()), Block(MbrResistance.get(), 0, 3, 0, 3));
  EXPECT_EQ(AllCells(southEast.get()), Block(MbrResistance.get(), 6, 9, 6, 9));
  TMap* first = nullptr;
  TMap* second = nullptr;
  EXPECT_THROWS_TEXT(TMapTools::Intersection(northWest.get(), southEast.get(), first, second), kNoIntersection);
  // northWest's north-west corner, (0, 10), lies outside southEast's X 6..10, Y 0..4.
  EXPECT_THROWS_TEXT(TMapTools::Insert(southEast.get(), northWest.get()), kNorthWestOutside);
  // The whole cellmap reaches Y 11, so its north-west corner, (1, 11), lies north of the
  // resistance grid.
  EXPECT_THROWS_TEXT(TMapTools::Insert(MbrResistance.get(), MbrCellmap.get()), kNorthWestOutside);
  // X 10.5 lies east of the outer edge at 10.
  TPoint outside(10.5, 5);
  EXPECT_THROWS_TEXT(TMapTools::Extract(MbrResistance.get(), &a, &outside), kOrdinateRange);
}
}  // namespace
