#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "ReleaseAll.h"
#include "TMap.h"
#include "TMapTools.h"
#include "cellloops.h"

using cellloops::TCellOrder;

namespace {
const char* const kDivideResolution =
    "Divisor must be of equal of coarser resolution than the dividend in TMapTools::Divide";
const char* const kSubtractX = "X dimensions do not match in TMapTools::Subtract";
const char* const kSubtractY = "Y dimensions do not match in TMapTools::Subtract";
const char* const kSumTooFew = "Must have more than 2 maps to sum in TMapTools::Sum";
const char* const kSumX = "X-dimension of maps are inconsistent in TMapTools::Sum";
const char* const kSumY = "Y-dimension of maps are inconsistent in TMapTools::Sum";
const char* const kCountsEmpty = "Map stack is empty in TMapTools::DataCounts";
const char* const kCountsX = "X-dimension of maps are inconsistent in TMapTools::DataCounts";
const char* const kCountsY = "Y-dimension of maps are inconsistent in TMapTools::DataCounts";

const std::size_t kFewestToSum = 2;
const double kRoundUpFrom = 0.5;
// Values of smaller magnitude convert to a signed 32-bit integer.
const double kInt32Bound = 2147483648.0;

// Which of two maps matched by coordinates gives the result its grid.
enum class TBaseRule {
  FinerOrFirst,  // the second map if its cells are strictly smaller, else the first
  First,
};

// A new map on the base map's grid: its resolution and dimensions, copies of its
// centre axes, and its no-data value; its rows are made by the caller.
std::unique_ptr<TMap> BaseGrid(const TMap* base) {
  auto result = cellloops::MapWithoutRows(base->GetResolution(), base->GetXDim(), base->GetYDim());
  result->SetNoData(base->GetNoData());
  result->SetXAxis(base->GetXAxis());  // the setters copy the axes
  result->SetYAxis(base->GetYAxis());
  return result;
}

// The two-map family. Each base cell (rows outer) is combined with the other
// map's cell that holds its centre: combine(base value, other value) where both
// hold data for their own map, else the base's no-data value. The other map's
// cell is looked up for every base cell, no data or not, so a centre outside the
// other map fails at the first such cell with TMap::GetPointVal's message; that
// cell is found before any is computed.
template <typename Combine>
TMap* CombineByCoordinates(TMap* first, TMap* second, TBaseRule rule, Combine combine) {
  const bool secondIsBase = rule == TBaseRule::FinerOrFirst && second->GetResolution() < first->GetResolution();
  const TMap* base = secondIsBase ? second : first;
  const TMap* other = secondIsBase ? first : second;

  std::unique_ptr<TMap> result = BaseGrid(base);
  const cellloops::TCellMatch match(other, cellloops::ColumnCentres(base), cellloops::RowCentres(base),
                                    TMap::kGetPointValColumnMessage, TMap::kGetPointValRowMessage);
  match.CheckAll(TCellOrder::RowsOuter);
  const long columns = base->GetXDim();
  const long run = match.FirstOfColumnRun();
  // Where the base's columns are not one run of the other's, each row of the
  // other map is first gathered into the base's column order.
  std::vector<double> gathered(run < 0 ? static_cast<std::size_t>(columns) : 0);
  cellloops::MakeRows(result.get(), [&](long row, double* cells) {
    const double* w = other->MbrVecValues[match.Row(row)].data();
    if (run >= 0) {
      w += run;
    } else {
      for (long j = 0; j < columns; ++j) gathered[j] = w[match.Column(j)];
      w = gathered.data();
    }
    cellloops::CombineRow(base->MbrVecValues[row].data(), w, cells, columns, base->GetNoData(), other->GetNoData(),
                          combine);
  });
  return result.release();
}

// Every map after the first must have the first map's dimensions; the first
// map that differs reports its X dimension before its Y dimension.
void CheckSameShape(const std::vector<TMap*>& maps, const char* xMessage, const char* yMessage) {
  for (std::size_t m = 1; m < maps.size(); ++m) {
    if (maps[m]->GetXDim() != maps[0]->GetXDim()) throw xMessage;
    if (maps[m]->GetYDim() != maps[0]->GetYDim()) throw yMessage;
  }
}

// The most maps that one pass over a stretch of cells reads side by side. Reading
// several maps at once keeps several runs of memory in flight and stores the
// running sums once per group instead of once per map; five measured as fast as
// four or ten, and faster than two.
const int kMostMapsAtOnce = 5;

// Adds maps 0 .. Maps - 1 of `values` (the stretch of each, from the map
// numbered `before` in the stack on) to the running sums, counts of maps holding
// data and first lacking maps' no-data values of a stretch of n cells; the
// `Starts` pass begins them with its first map. One loop that only chooses
// between values it has, so that the compiler vectorises it.
template <int Maps, bool Starts>
void AddToStretch(const double* const* values, const double* noData, double before, double* __restrict total,
                  double* __restrict count, double* __restrict first, long n) {
  for (long j = 0; j < n; ++j) {
    double t = Starts ? values[0][j] : total[j];
    double c = Starts ? 0.0 : count[j];
    double f = Starts ? 0.0 : first[j];
    for (int m = 0; m < Maps; ++m) {
      const double v = values[m][j];
      if (!Starts || m > 0) t += v;
      // A map lacks data first at a cell where every map before it held data.
      const bool lacks = v == noData[m];
      f = (lacks & (c == before + m)) ? noData[m] : f;
      c += lacks ? 0.0 : 1.0;
    }
    total[j] = t;
    count[j] = c;
    first[j] = f;
  }
}

// AddToStretch for a group of `maps` maps, 1 .. Most.
template <int Most>
void AddGroupToStretch(int maps, bool starts, const double* const* values, const double* noData, double before,
                       double* total, double* count, double* first, long n) {
  if (maps < Most) {
    if constexpr (Most > 1) AddGroupToStretch<Most - 1>(maps, starts, values, noData, before, total, count, first, n);
  } else if (starts) {
    AddToStretch<Most, true>(values, noData, before, total, count, first, n);
  } else {
    AddToStretch<Most, false>(values, noData, before, total, count, first, n);
  }
}

// A stretch of cells of one row through a stack, each map's cells read once:
// where every map holds data, the sum of the values in stack order; elsewhere
// the no-data value of the first map, in stack order, that lacks data. And the
// number of maps holding data.
class TStackStretch {
 public:
  // The running figures of this many cells stay in the first-level cache.
  static const long kCells = cellloops::kChunk / 2;

  explicit TStackStretch(const std::vector<TMap*>& maps)
      : MbrPtrMaps(&maps),
        MbrVecNoData(maps.size()),
        MbrVecTotal(static_cast<std::size_t>(kCells)),
        MbrVecCount(MbrVecTotal.size()),
        MbrVecFirstNoData(MbrVecTotal.size()) {
    for (std::size_t m = 0; m < maps.size(); ++m) MbrVecNoData[m] = maps[m]->GetNoData();
  }

  // Reads cells start .. start + length - 1 of the row, kCells cells at most.
  void Read(long row, long start, long length) {
    const std::vector<TMap*>& maps = *MbrPtrMaps;
    const int count = static_cast<int>(maps.size());
    const double* values[kMostMapsAtOnce];
    for (int m = 0; m < count; m += kMostMapsAtOnce) {
      const int group = std::min(kMostMapsAtOnce, count - m);
      for (int k = 0; k < group; ++k) values[k] = maps[m + k]->MbrVecValues[row].data() + start;
      AddGroupToStretch<kMostMapsAtOnce>(group, m == 0, values, MbrVecNoData.data() + m, static_cast<double>(m),
                                         MbrVecTotal.data(), MbrVecCount.data(), MbrVecFirstNoData.data(), length);
    }
    const double all = static_cast<double>(count);
    for (long k = 0; k < length; ++k) {
      const double sum = MbrVecTotal[k], first = MbrVecFirstNoData[k];
      MbrVecTotal[k] = MbrVecCount[k] != all ? first : sum;
    }
  }

  // Sum's cells: the sums, or the first lacking map's no-data value.
  const double* Totals() const { return MbrVecTotal.data(); }
  // DataCounts' cells.
  const double* Counts() const { return MbrVecCount.data(); }

 private:
  const std::vector<TMap*>* MbrPtrMaps;
  std::vector<double> MbrVecNoData;
  std::vector<double> MbrVecTotal;
  std::vector<double> MbrVecCount;
  std::vector<double> MbrVecFirstNoData;
};

// Makes the rows of `result`, a map of the stack's shape from GridCopyWithoutRows,
// stretch by stretch: write(totals, counts, cells, length) for each.
template <typename Write>
TMap* FromStack(std::unique_ptr<TMap> result, const std::vector<TMap*>& maps, Write write) {
  TStackStretch stretch(maps);
  const long columns = result->GetXDim();
  cellloops::MakeRows(result.get(), [&](long row, double* cells) {
    cellloops::ForEachChunk(
        columns,
        [&](long start, long length) {
          stretch.Read(row, start, length);
          write(stretch.Totals(), stretch.Counts(), cells + start, length);
        },
        TStackStretch::kCells);
  });
  return result.release();
}

// Whether every cell of the map holds its own centre, as the matcher finds it:
// then dividing one copy of the map's grid by another pairs the cells by index.
bool CellsHoldTheirCentres(const TMap* map) {
  const cellloops::TCellMatch match(map, cellloops::ColumnCentres(map), cellloops::RowCentres(map),
                                    TMap::kGetPointValColumnMessage, TMap::kGetPointValRowMessage);
  for (long j = 0; j < map->GetXDim(); ++j)
    if (match.ColumnFails()[j]) return false;
  for (long i = 0; i < map->GetYDim(); ++i)
    if (match.RowFails()[i]) return false;
  return match.FirstOfColumnRun() == 0 && match.FirstOfRowRun() == 0;
}

// The integer part r of v, truncated toward zero (+0 for a zero, for any
// magnitude), plus 1 where v - r >= 0.5. NaN and infinities pass through: v - r
// is NaN for them, never >= 0.5.
double RoundHalfUpTowardZero(double v) {
  double r = std::trunc(v);
  if (r == 0) r = 0;
  if (v - r >= kRoundUpFrom) r += 1;
  return r;
}

// RoundHalfUpTowardZero of a row, in passes over each chunk that the compiler
// vectorises. Values of 32-bit magnitude take their integer part from a
// conversion to a 32-bit integer, which gives the same number, and +0 for a
// zero; the others (and NaN) are set to 0 for the conversion, and a chunk that
// holds any is done again value by value.
void RoundRow(const double* in, double* out, long count) {
  cellloops::ForEachChunk(count, [&](long start, long length) {
    const double* v = in + start;
    double* r = out + start;
    for (long j = 0; j < length; ++j) r[j] = std::fabs(v[j]) < kInt32Bound ? v[j] : 0.0;
    const bool others = std::memcmp(v, r, static_cast<std::size_t>(length) * sizeof(double)) != 0;
    for (long j = 0; j < length; ++j) r[j] = static_cast<double>(static_cast<std::int32_t>(r[j]));
    for (long j = 0; j < length; ++j) r[j] += v[j] - r[j] >= kRoundUpFrom ? 1.0 : 0.0;
    if (others) cellloops::RecodeRow(v, r, length, RoundHalfUpTowardZero);
  });
}
}  // namespace

TMap* TMapTools::Add(TMap* first, TMap* second) {
  return CombineByCoordinates(first, second, TBaseRule::FinerOrFirst, [](double v, double w) { return v + w; });
}

TMap* TMapTools::Multiply(TMap* first, TMap* second) {
  return CombineByCoordinates(first, second, TBaseRule::FinerOrFirst, [](double v, double w) { return v * w; });
}

TMap* TMapTools::Divide(TMap* dividend, TMap* divisor) {
  if (dividend->GetResolution() > divisor->GetResolution()) throw kDivideResolution;
  return CombineByCoordinates(dividend, divisor, TBaseRule::First, [](double v, double w) { return v / w; });
}

TMap* TMapTools::Subtract(TMap* minuend, TMap* subtrahend) {
  if (minuend->GetXDim() != subtrahend->GetXDim()) throw kSubtractX;
  if (minuend->GetYDim() != subtrahend->GetYDim()) throw kSubtractY;
  std::unique_ptr<TMap> result = cellloops::GridCopyWithoutRows(minuend);
  const double noData = minuend->GetNoData();
  result->SetNoData(noData);
  cellloops::MakeRows(result.get(), [&](long row, double* cells) {
    cellloops::CombineRow(minuend->MbrVecValues[row].data(), subtrahend->MbrVecValues[row].data(), cells,
                          result->GetXDim(), noData, subtrahend->GetNoData(), [](double a, double b) { return a - b; });
  });
  return result.release();
}

TMap* TMapTools::Multiply(TMap* map, double factor) {
  // The cells left alone are those equal to the new map's own no-data value,
  // not the input's.
  const double noData = TMap::kDefaultNoData;
  return cellloops::RecodeMap(map, [noData, factor](double v) { return v == noData ? noData : factor * v; });
}

TMap* TMapTools::Divide(TMap* map, double divisor) {
  const double noData = map->GetNoData();
  return cellloops::RecodeMap(map, [noData, divisor](double v) { return v == noData ? noData : v / divisor; });
}

TMap* TMapTools::Sum(std::vector<TMap*> maps) {
  if (maps.size() < kFewestToSum) throw kSumTooFew;
  CheckSameShape(maps, kSumX, kSumY);
  return FromStack(cellloops::GridCopyWithoutRows(maps[0]), maps,
                   [](const double* totals, const double*, double* cells, long n) { std::copy(totals, totals + n, cells); });
}

TMap* TMapTools::DataCounts(std::vector<TMap*> maps) {
  if (maps.empty()) throw kCountsEmpty;
  CheckSameShape(maps, kCountsX, kCountsY);
  return FromStack(cellloops::GridCopyWithoutRows(maps[0]), maps,
                   [](const double*, const double* counts, double* cells, long n) { std::copy(counts, counts + n, cells); });
}

TMap* TMapTools::Average(std::vector<TMap*> maps) {
  if (maps.size() < kFewestToSum) throw kSumTooFew;
  CheckSameShape(maps, kSumX, kSumY);
  // Average divides the map of sums by the map of counts, both on copies of the
  // first map's grid, by coordinates. Where each cell of that grid holds its own
  // centre, that pairs the cells by index, and the three maps are made in one pass.
  std::unique_ptr<TMap> result = cellloops::GridCopyWithoutRows(maps[0]);
  if (!CellsHoldTheirCentres(result.get())) {
    result.reset();
    std::unique_ptr<TMap> sums(Sum(maps));
    std::unique_ptr<TMap> counts(DataCounts(maps));
    return Divide(sums.get(), counts.get());
  }
  // Divide's rule, with the no-data value -9999 of the sums and of the counts.
  const double noData = TMap::kDefaultNoData;
  return FromStack(std::move(result), maps, [noData](const double* totals, const double* counts, double* cells, long n) {
    cellloops::CombineRow(totals, counts, cells, n, noData, noData, [](double sum, double count) { return sum / count; });
  });
}

std::vector<TMap*> TMapTools::MovingAverage(std::vector<TMap*> maps, int window) {
  std::vector<std::unique_ptr<TMap>> averages;
  const long size = static_cast<long>(maps.size());
  for (long first = 0; first <= size - window; ++first) {
    std::vector<TMap*> run;
    for (long m = first; m < first + window; ++m) run.push_back(maps[m]);
    std::unique_ptr<TMap> average(Average(run));
    averages.push_back(std::move(average));
  }
  return ReleaseAll(averages);
}

TMap* TMapTools::RoundContents(TMap* map) {
  std::unique_ptr<TMap> result = cellloops::GridCopyWithoutRows(map);
  cellloops::MakeRows(result.get(),
                      [&](long row, double* cells) { RoundRow(map->MbrVecValues[row].data(), cells, result->GetXDim()); });
  return result.release();
}
