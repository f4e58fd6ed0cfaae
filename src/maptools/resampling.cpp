#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "TAxis.h"
#include "TAxisTools.h"
#include "TMap.h"
#include "TMapTools.h"
#include "TPoint.h"
#include "cellloops.h"

namespace {
const char* const kDownscaleCellSize = "New cell size is not positive in TMapTools::Downscale";
const char* const kDownscaleCount = "Cell count is out of range in TMapTools::Downscale";
const char* const kSubdivideFactor = "Factor is below 1 in TMapTools::Subdivide";
const char* const kNewResolution = "New resolution cannot be <= 0.0 in TMapTools::BilinearInterpolate";
const char* const kX1 = "LngGetX1 is out of range in TMapTools::BilinearInterpolate";
const char* const kX2 = "LngGetX2 is out of range in TMapTools::BilinearInterpolate";
const char* const kY1 = "LngGetY1 is out of range in TMapTools::BilinearInterpolate";
const char* const kY2 = "LngGetY2 is out of range in TMapTools::BilinearInterpolate";

const double kHalf = 0.5;
// Counts at or beyond this magnitude do not convert to a long.
const double kLongLimit = static_cast<double>(std::numeric_limits<long>::max());

// The outer edges of a map, read from its interval axes.
struct TEdges {
  double West, North, East, South;
};

TEdges EdgesOf(const TMap* map) {
  map->RequireAxes(TMap::kNoAxesIndexMessage);
  const TAxis* xEdges = map->GetXAxisInterval();
  const TAxis* yEdges = map->GetYAxisInterval();
  return {xEdges->GetPoint(0)->GetX(), yEdges->GetPoint(0)->GetY(), xEdges->GetPoint(xEdges->GetSize() - 1)->GetX(),
          yEdges->GetPoint(yEdges->GetSize() - 1)->GetY()};
}

// The whole new cells that fit: the quotient truncated toward zero.
long WholeCells(double extent, double cellSize) {
  const double quotient = extent / cellSize;
  if (!(std::fabs(quotient) < kLongLimit)) throw kDownscaleCount;
  return static_cast<long>(quotient);
}

// Sample positions from `first`, each next one the previous plus `step`, as long
// as `within` admits the next one. The first is taken unchecked when
// `firstAlways`, else only if admitted. The bounds lie inside the new grid, whose
// edges were laid out by adding the same step, so an admitted position always
// advances and the run ends.
template <typename Within>
std::vector<double> SamplePositions(double first, double step, bool firstAlways, Within within) {
  std::vector<double> positions;
  if (!firstAlways && !within(first)) return positions;
  double position = first;
  for (;;) {
    positions.push_back(position);
    if (!within(position + step)) return positions;
    position += step;
  }
}

// The two input columns (or rows) that frame a sample position, and the message
// for the first of them outside the input, if any.
struct TNeighbours {
  long First = 0;
  long Second = 0;
  const char* Failure = nullptr;
};

TNeighbours Frame(long first, long second, long cells, const char* firstOutside, const char* secondOutside) {
  TNeighbours pair{first, second, nullptr};
  if (first < 0 || first >= cells)
    pair.Failure = firstOutside;
  else if (second < 0 || second >= cells)
    pair.Failure = secondOutside;
  return pair;
}

// The bilinear formula, its four terms added from left to right.
inline double Bilinear(double q11, double q21, double q12, double q22, double x, double x1, double x2, double y,
                       double y1, double y2) {
  const double d = (x2 - x1) * (y2 - y1);
  return (y2 - y) * ((x2 - x) * (q11 / d)) + (y2 - y) * ((x - x1) * (q21 / d)) + (y - y1) * ((x2 - x) * (q12 / d)) +
         (y - y1) * ((x - x1) * (q22 / d));
}

// Downscale's grid: its dimensions and centre axes, no-data value -9999, with its
// rows still to be made.
std::unique_ptr<TMap> DownscaleGrid(const TMap* map, double cellSize) {
  if (!(cellSize > 0)) throw kDownscaleCellSize;
  const double s = map->GetResolution();
  const long columns = WholeCells(s * static_cast<double>(map->GetXDim()), cellSize);
  const long rows = WholeCells(s * static_cast<double>(map->GetYDim()), cellSize);
  const TEdges edges = EdgesOf(map);

  auto result = cellloops::MapWithoutRows(cellSize, columns, rows);
  const double h = cellSize * kHalf;
  const bool ascending = edges.South > edges.North;
  const std::unique_ptr<TAxis> xCentres(
      TAxisTools::SteppedAxis(cellSize, columns, 'X', edges.West + h, cellSize, edges.North));
  const std::unique_ptr<TAxis> yCentres(TAxisTools::SteppedAxis(
      cellSize, rows, 'Y', ascending ? edges.North + h : edges.North - h, ascending ? cellSize : -cellSize, edges.West));
  result->SetXAxis(xCentres.get());
  result->SetYAxis(yCentres.get());
  return result;
}

// Makes every row of a map from MapWithoutRows with every cell `value`.
void FillRows(TMap* map, double value) {
  cellloops::MakeRows(map, [map, value](long, double* cells) { std::fill(cells, cells + map->GetXDim(), value); });
}
}  // namespace

TMap* TMapTools::Downscale(TMap* map, double cellSize) {
  std::unique_ptr<TMap> result = DownscaleGrid(map, cellSize);
  FillRows(result.get(), TMap::kDefaultNoData);
  return result.release();
}

TMap* TMapTools::Subdivide(TMap* map, int factor) {
  if (factor < 1) throw kSubdivideFactor;
  const long k = factor;
  const double f = map->GetResolution() / factor;
  const TEdges edges = EdgesOf(map);

  auto result = cellloops::MapWithoutRows(f, k * map->GetXDim(), k * map->GetYDim());
  const long columns = map->GetXDim();
  // Each input row is spread once; the k - 1 rows after it are copies.
  cellloops::MakeRows(result.get(), [&](long row, double* cells) {
    if (row % k != 0) {
      const double* previous = result->MbrVecValues[row - 1].data();
      std::copy(previous, previous + result->GetXDim(), cells);
      return;
    }
    const double* values = map->MbrVecValues[row / k].data();
    for (long column = 0; column < columns; ++column)
      for (long a = 0; a < k; ++a) cells[column * k + a] = values[column];
  });
  const std::unique_ptr<TAxis> xEdges(
      TAxisTools::SteppedAxis(f, result->GetXDim() + 1, 'X', edges.West, f, edges.North));
  const std::unique_ptr<TAxis> yEdges(TAxisTools::SteppedAxis(f, result->GetYDim() + 1, 'Y', edges.North,
                                                              edges.South <= edges.North ? -f : f, edges.West));
  result->SetXAxisInterval(xEdges.get());
  result->SetYAxisInterval(yEdges.get());
  return result.release();
}

double TMapTools::BilinearInterpolate(double q11, double q21, double q12, double q22, double x, double x1, double x2,
                                      double y, double y1, double y2) {
  return Bilinear(q11, q21, q12, q22, x, x1, x2, y, y1, y2);
}

void TMapTools::BilinearInterpolate(TMapPoint* p11, TMapPoint* p21, TMapPoint* p12, TMapPoint* p22, TMapPoint* target) {
  target->MbrDblValue =
      BilinearInterpolate(p11->GetValue(), p21->GetValue(), p12->GetValue(), p22->GetValue(), target->GetX(),
                          p11->GetX(), p21->GetX(), target->GetY(), p11->GetY(), p12->GetY());
}

TMap* TMapTools::BilinearInterpolate(TMap* map, double cellSize) {
  if (cellSize <= 0) throw kNewResolution;
  std::unique_ptr<TMap> result = DownscaleGrid(map, cellSize);

  // Sample positions keep a margin of one input cell inside the new grid's
  // edges, so that both neighbours of a position lie in the input; only the
  // first row position, which is always taken, can need a row outside it.
  const double s = map->GetResolution();
  const TEdges edges = EdgesOf(result.get());
  const bool southward = edges.North > edges.South;
  const std::vector<double> xs =
      SamplePositions(edges.West + s, cellSize, false, [&](double x) { return x <= edges.East - s - cellSize; });
  const std::vector<double> ys =
      southward
          ? SamplePositions(edges.North - s - cellSize, -cellSize, true, [&](double y) { return y >= edges.South + s; })
          : SamplePositions(edges.North + s, cellSize, true, [&](double y) { return y <= edges.South - s; });

  // Each position is looked up in the new grid first, then in the input, as
  // TMap::GetPoint(TPoint*) does; then its neighbours are chosen and checked.
  const cellloops::TCellMatch inResult(result.get(), xs, ys, TMap::kGetPointColumnMessage,
                                       TMap::kGetPointRowMessage);
  const cellloops::TCellMatch inInput(map, xs, ys, TMap::kGetPointColumnMessage, TMap::kGetPointRowMessage);
  const std::vector<double> centreXs = cellloops::ColumnCentres(map);
  const std::vector<double> centreYs = cellloops::RowCentres(map);

  // The containing cell and its neighbour on the position's side; on the centre's
  // ordinate itself, the neighbour with the smaller ordinate.
  const long columns = static_cast<long>(xs.size());
  const long rows = static_cast<long>(ys.size());
  std::vector<TNeighbours> across(xs.size());
  std::vector<char> columnFails(xs.size());
  for (long a = 0; a < columns; ++a) {
    const long c0 = inInput.Column(a);
    if (c0 >= 0)
      across[a] = centreXs[c0] >= xs[a] ? Frame(c0 - 1, c0, map->GetXDim(), kX1, kX2)
                                        : Frame(c0, c0 + 1, map->GetXDim(), kX1, kX2);
    columnFails[a] = inResult.ColumnFails()[a] || inInput.ColumnFails()[a] || across[a].Failure;
  }
  std::vector<TNeighbours> along(ys.size());
  std::vector<char> rowFails(ys.size());
  for (long b = 0; b < rows; ++b) {
    const long r0 = inInput.Row(b);
    if (r0 >= 0) {
      const double cy = centreYs[r0];
      const bool towardsPrevious = southward ? ys[b] > cy : !(cy < ys[b]);
      along[b] =
          towardsPrevious ? Frame(r0 - 1, r0, map->GetYDim(), kY1, kY2) : Frame(r0, r0 + 1, map->GetYDim(), kY1, kY2);
    }
    rowFails[b] = inResult.RowFails()[b] || inInput.RowFails()[b] || along[b].Failure;
  }

  // Position (a, b) fails where its column or its row fails, with the first of
  // its checks to fail; the positions are taken columns outer.
  long a0, b0;
  if (cellloops::FirstFailingCell(cellloops::TCellOrder::ColumnsOuter, columnFails, rowFails, a0, b0)) {
    inResult.Check(a0, b0);
    inInput.Check(a0, b0);
    if (across[a0].Failure) throw across[a0].Failure;
    throw along[b0].Failure;
  }

  // The positions that fall into one new cell are those of a set of columns by a
  // set of rows; taken columns outer or rows outer, the last one written there is
  // the one of the last column and the last row. So each new row is made once:
  // the input's no-data value, then the last row of positions that falls into it.
  std::vector<long> lastPositionRow(static_cast<std::size_t>(result->GetYDim()), -1);
  if (columns > 0)  // else nothing is written, and the rows need not have a cell
    for (long b = 0; b < rows; ++b) lastPositionRow[inResult.Row(b)] = b;
  const double fill = map->GetNoData();
  cellloops::MakeRows(result.get(), [&](long row, double* cells) {
    std::fill(cells, cells + result->GetXDim(), fill);
    const long b = lastPositionRow[row];
    if (b < 0) return;
    const TNeighbours& r = along[b];
    const double* row1 = map->MbrVecValues[r.First].data();
    const double* row2 = map->MbrVecValues[r.Second].data();
    const double y = ys[b], y1 = centreYs[r.First], y2 = centreYs[r.Second];
    for (long a = 0; a < columns; ++a) {
      const TNeighbours& c = across[a];
      cells[inResult.Column(a)] = Bilinear(row1[c.First], row1[c.Second], row2[c.First], row2[c.Second], xs[a],
                                           centreXs[c.First], centreXs[c.Second], y, y1, y2);
    }
  });
  return result.release();
}
