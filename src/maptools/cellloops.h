#pragma once

// Cell machinery shared by the map tools: the two visiting orders, row kernels
// that the compiler can vectorise, the building of result maps, and the matching
// of positions to the cells of another map by coordinates.

#include <memory>
#include <vector>

#include "TMap.h"

class TAxis;

namespace cellloops {

// The visiting order shows only where the work can fail: it decides which cell
// fails first. Where the work cannot fail and writes each cell once from inputs
// that do not change, every order gives the same map; the tools then visit rows
// outer, the order in which the cells are stored, since going down a column
// touches a new row's memory at every cell. Work that can fail finds its first
// failing cell in its own order before it writes anything (FirstFailingCell), so
// that its loops are free of checks.

// Visits every (column, row) of a columns x rows grid: all columns of row 0,
// then of row 1, and so on.
template <typename Work>
void ForEachCellRowsOuter(long columns, long rows, Work&& work) {
  for (long row = 0; row < rows; ++row)
    for (long column = 0; column < columns; ++column) work(column, row);
}

// Visits every (column, row) of a columns x rows grid: all rows of column 0,
// then of column 1, and so on.
template <typename Work>
void ForEachCellColumnsOuter(long columns, long rows, Work&& work) {
  for (long column = 0; column < columns; ++column)
    for (long row = 0; row < rows; ++row) work(column, row);
}

enum class TCellOrder { RowsOuter, ColumnsOuter };

// The first cell, in `order`, of a grid whose cell (column, row) fails exactly
// when its column fails or its row fails: false when no cell fails (a grid
// without cells has none). Costs columns + rows.
bool FirstFailingCell(TCellOrder order, const std::vector<char>& columnFails, const std::vector<char>& rowFails,
                      long& column, long& row);

// A new map on a copy of the map's grid, built from its centre axes: its
// dimensions, the resolution of its X centre axis, every cell and the no-data
// value -9999. Throws "Axes resolutions do not match in TMap::TMap" when the two
// centre axes differ in resolution.
inline std::unique_ptr<TMap> GridCopy(const TMap* map) {
  return std::make_unique<TMap>(map->GetXAxis(), map->GetYAxis());
}

// GridCopy whose rows are not made yet: MakeRows makes them, so that each row is
// written once, by the work that computes it, instead of filled and written
// again. Throws what GridCopy throws.
std::unique_ptr<TMap> GridCopyWithoutRows(const TMap* map);

// A map of columns x rows cells, without axes and with the no-data value -9999,
// as TMap(resolution, columns, rows) builds it, but whose rows are not made yet:
// MakeRows makes them. An operation can then set the axes and make every check
// that can fail before it writes a cell, and write each row once, while it is in
// the cache, instead of filling every row and writing it again. Throws "Dimensions
// are negative in TMap::TMap" for a negative dimension.
std::unique_ptr<TMap> MapWithoutRows(double resolution, long columns, long rows);

// Makes the rows of a map from MapWithoutRows or GridCopyWithoutRows, from the
// northern one: makeRow(row, cells) writes the row's GetXDim() values into `cells`.
template <typename MakeRow>
void MakeRows(TMap* map, MakeRow&& makeRow) {
  std::vector<std::vector<double>>& rows = map->MbrVecValues;
  rows.clear();
  rows.reserve(static_cast<std::size_t>(map->GetYDim()));
  for (long row = 0; row < map->GetYDim(); ++row) {
    rows.emplace_back(static_cast<std::size_t>(map->GetXDim()));
    makeRow(row, rows.back().data());
  }
}

// The kernels below work through a row in chunks of this many cells, so that
// the short passes they make over a chunk find it in the cache, however long
// the row.
const long kChunk = 2048;

// Calls work(start, length) for consecutive chunks of count cells, each of at
// most `most` cells.
template <typename Work>
void ForEachChunk(long count, Work&& work, long most = kChunk) {
  for (long start = 0; start < count; start += most) work(start, count - start < most ? count - start : most);
}

// out[j] = recode(in[j]) for j < count.
template <typename Recode>
void RecodeRow(const double* in, double* out, long count, Recode&& recode) {
  for (long j = 0; j < count; ++j) out[j] = recode(in[j]);
}

// A new map on a copy of `grid`'s grid (GridCopy), each cell recode(the value
// of `values` in the same column and row). `values` must have at least `grid`'s
// dimensions. The caller owns the result.
template <typename Recode>
TMap* RecodeMap(const TMap* grid, const TMap* values, Recode&& recode) {
  std::unique_ptr<TMap> result = GridCopyWithoutRows(grid);
  MakeRows(result.get(), [&](long row, double* cells) {
    RecodeRow(values->MbrVecValues[row].data(), cells, result->GetXDim(), recode);
  });
  return result.release();
}

// The same with one map giving the grid and the values.
template <typename Recode>
TMap* RecodeMap(const TMap* map, Recode&& recode) {
  return RecodeMap(map, map, recode);
}

// The rule of the two-map operations, for one row: out[j] = combine(v[j], w[j])
// where v[j] differs from vNoData and w[j] from wNoData, else vNoData. Every
// cell is combined in one pass and the no-data value chosen in a second: a
// choice between two values vectorises, while a combination that only one arm
// of a choice needs is left to a branch (it might trap). A quotient by zero in a
// cell that is not kept raises no trap.
template <typename Combine>
void CombineRow(const double* v, const double* w, double* out, long count, double vNoData, double wNoData,
                Combine&& combine) {
  ForEachChunk(count, [&](long start, long length) {
    const double* a = v + start;
    const double* b = w + start;
    double* c = out + start;
    for (long j = 0; j < length; ++j) c[j] = combine(a[j], b[j]);
    for (long j = 0; j < length; ++j) c[j] = ((a[j] != vNoData) & (b[j] != wNoData)) ? c[j] : vNoData;
  });
}

// TAxis::GetIndex for many ordinates on one axis that does not change meanwhile.
// An axis whose selected ordinates never turn back (ascending or descending; equal
// neighbours allowed, NaN not) has disjoint intervals, so at most one holds an
// ordinate and a binary search finds the one that the scan from the first
// interval finds: O(log n). On the evenly spaced axes of every map that the reader
// and the tools build, the interval that the mean spacing points to is checked
// first, and holds the ordinate but for rounding: O(1). Any other axis, and every
// ordinate outside the span of the axis, goes to TAxis::GetIndex itself, which
// scans and throws. Find gives what GetIndex gives and throws what it throws.
class TEdgeLookup {
 public:
  TEdgeLookup(const TAxis* edges, char selector);
  long Find(double ordinate) const;

 private:
  enum class TDirection { Ascending, Descending, Neither };

  const TAxis* MbrPtrEdges;
  char MbrSelector;
  std::vector<double> MbrVecOrdinates;
  TDirection MbrDirection;
  // The mean spacing of the points, negative when they descend; 0 when there is
  // no interval to point to.
  double MbrStep;
};

// Where each of a list of ordinates falls on an interval (edge) axis of a map,
// found once as TAxis::GetIndex finds it. For ordinate k either Index[k] is the
// cell (column or row) that holds it, or the look-up failed: LookupFailure[k] is
// what GetIndex threw (the ordinate lies outside the axis), or RangeFailure[k] is
// the caller's message for an index outside 0 .. cells - 1.
struct TOrdinateMatch {
  std::vector<long> Index;
  std::vector<const char*> LookupFailure;
  std::vector<const char*> RangeFailure;

  bool Fails(long k) const { return LookupFailure[k] != nullptr || RangeFailure[k] != nullptr; }
};

TOrdinateMatch MatchOrdinates(const std::vector<double>& ordinates, const TAxis* edges, char selector, long cells,
                              const char* outOfRange);

// The X ordinates of a map's column centres and the Y ordinates of its row
// centres, as TMap::GetCoordinates gives them.
std::vector<double> ColumnCentres(const TMap* map);
std::vector<double> RowCentres(const TMap* map);

// The cells of map `other` that hold the positions (xs[j], ys[i]) of a grid of
// positions, with the outcome of TMap::GetPointVal(TPoint*) (or GetPoint) at each
// position. Looked up cell by cell, a position goes through four steps, and the
// first one to fail throws:
//   1. GetIndex of x on other's X interval axis  ("Ordinate is out of range in TAxis::GetIndex")
//   2. GetIndex of y on other's Y interval axis  (the same)
//   3. column outside other                       (columnOutOfRange)
//   4. row outside other                          (rowOutOfRange)
// Steps 1 and 3 depend on the column only and steps 2 and 4 on the row only, and
// the axes do not change during an operation, so each column and each row is
// matched once, and Check(j, i) throws exactly what the cell-by-cell look-up of
// position (j, i) would throw. A loop that calls Check for each position in its
// own order, or CheckAll with that order before it starts, therefore fails at the
// same cell with the same message as the cell-by-cell rule.
class TCellMatch {
 public:
  TCellMatch(const TMap* other, const std::vector<double>& xs, const std::vector<double>& ys,
             const char* columnOutOfRange, const char* rowOutOfRange);

  // Throws what the look-up of position (j, i) throws first; returns if it succeeds.
  void Check(long j, long i) const {
    if (MbrVecColumnFails[j] || MbrVecRowFails[i]) ThrowFirstFailure(j, i);
  }
  // Throws what the first failing position in `order` throws; returns when every
  // position succeeds.
  void CheckAll(TCellOrder order) const;
  // Whether position column j (row i) fails whatever the row (column).
  const std::vector<char>& ColumnFails() const { return MbrVecColumnFails; }
  const std::vector<char>& RowFails() const { return MbrVecRowFails; }

  // The column and row of `other` for position column j / row i; valid once
  // Check(j, i) has passed.
  long Column(long j) const { return MbrColumns.Index[j]; }
  long Row(long i) const { return MbrRows.Index[i]; }
  // When the positions fall into consecutive columns (rows) of `other`, one each
  // (Column(j) is first + j): first; else -1. Valid once CheckAll has passed.
  long FirstOfColumnRun() const { return MbrLngFirstOfColumnRun; }
  long FirstOfRowRun() const { return MbrLngFirstOfRowRun; }
  // The value of other's cell that holds position (j, i), after Check.
  double Value(long j, long i) const {
    Check(j, i);
    return MbrPtrOther->MbrVecValues[MbrRows.Index[i]][MbrColumns.Index[j]];
  }

 private:
  [[noreturn]] void ThrowFirstFailure(long j, long i) const;

  const TMap* MbrPtrOther;
  TOrdinateMatch MbrColumns;
  TOrdinateMatch MbrRows;
  std::vector<char> MbrVecColumnFails;
  std::vector<char> MbrVecRowFails;
  long MbrLngFirstOfColumnRun;
  long MbrLngFirstOfRowRun;
};

}  // namespace cellloops
