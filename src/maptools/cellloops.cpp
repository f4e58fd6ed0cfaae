#include "cellloops.h"

#include <algorithm>

#include "TAxis.h"
#include "TPoint.h"

namespace cellloops {

namespace {
std::vector<char> FailureFlags(const TOrdinateMatch& match) {
  std::vector<char> flags(match.Index.size());
  for (std::size_t k = 0; k < flags.size(); ++k) flags[k] = match.Fails(static_cast<long>(k));
  return flags;
}

// The first index whose flag is set, or -1.
long FirstSet(const std::vector<char>& flags) {
  const auto found = std::find(flags.begin(), flags.end(), 1);
  return found == flags.end() ? -1 : static_cast<long>(found - flags.begin());
}

// The selected ordinate of every point of one of the map's centre axes.
std::vector<double> Centres(const TMap* map, char which) {
  map->RequireAxes(TMap::kNoAxesCoordinatesMessage);
  const TAxis* axis = which == 'X' ? map->GetXAxis() : map->GetYAxis();
  std::vector<double> ordinates(static_cast<std::size_t>(axis->GetSize()));
  for (std::size_t k = 0; k < ordinates.size(); ++k) ordinates[k] = TAxis::Ordinate(axis->MbrVecPoints[k], which);
  return ordinates;
}

// Index[k] == first + k for every k: first, else -1.
long FirstOfRun(const std::vector<long>& index) {
  if (index.empty()) return -1;
  for (std::size_t k = 1; k < index.size(); ++k)
    if (index[k] != index[0] + static_cast<long>(k)) return -1;
  return index[0];
}
}  // namespace

bool FirstFailingCell(TCellOrder order, const std::vector<char>& columnFails, const std::vector<char>& rowFails,
                      long& column, long& row) {
  if (columnFails.empty() || rowFails.empty()) return false;
  // A failing inner line fails every outer line at it, the first outer line
  // included; so the first failing cell lies in the first outer line, unless no
  // inner line fails, or that first outer line fails from its start.
  const bool rowsOuter = order == TCellOrder::RowsOuter;
  const long firstOuter = FirstSet(rowsOuter ? rowFails : columnFails);
  const long firstInner = FirstSet(rowsOuter ? columnFails : rowFails);
  if (firstOuter < 0 && firstInner < 0) return false;
  const bool atFirstInner = firstInner >= 0 && firstOuter != 0;
  const long outerAt = atFirstInner ? 0 : firstOuter;
  const long innerAt = atFirstInner ? firstInner : 0;
  column = rowsOuter ? innerAt : outerAt;
  row = rowsOuter ? outerAt : innerAt;
  return true;
}

std::unique_ptr<TMap> MapWithoutRows(double resolution, long columns, long rows) {
  // The sized constructor refuses a negative dimension with its own message; with
  // none it builds a map without cells, whose dimensions are then set.
  auto map = std::make_unique<TMap>(resolution, std::min(columns, 0L), std::min(rows, 0L));
  map->MbrLngXDim = columns;
  map->MbrLngYDim = rows;
  return map;
}

std::unique_ptr<TMap> GridCopyWithoutRows(const TMap* map) {
  const TAxis* xAxis = map->GetXAxis();
  const TAxis* yAxis = map->GetYAxis();
  // A grid that the constructor refuses goes to the constructor, which throws
  // its own message.
  if (xAxis == nullptr || yAxis == nullptr || !(xAxis->GetResolution() == yAxis->GetResolution()))
    return GridCopy(map);
  auto copy = MapWithoutRows(xAxis->GetResolution(), xAxis->GetSize(), yAxis->GetSize());
  copy->SetXAxis(xAxis);  // the setters copy the axes
  copy->SetYAxis(yAxis);
  return copy;
}

TEdgeLookup::TEdgeLookup(const TAxis* edges, char selector)
    : MbrPtrEdges(edges), MbrSelector(selector), MbrDirection(TDirection::Neither), MbrStep(0) {
  MbrVecOrdinates.reserve(static_cast<std::size_t>(edges->GetSize()));
  for (const TPoint* point : edges->MbrVecPoints) MbrVecOrdinates.push_back(TAxis::Ordinate(point, selector));
  const auto& p = MbrVecOrdinates;
  bool ascending = true, descending = true;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    ascending = ascending && p[i] <= p[i + 1];
    descending = descending && p[i] >= p[i + 1];
  }
  if (ascending)
    MbrDirection = TDirection::Ascending;
  else if (descending)
    MbrDirection = TDirection::Descending;
  if (MbrDirection != TDirection::Neither && p.size() >= 2)
    MbrStep = (p.back() - p.front()) / static_cast<double>(p.size() - 1);
}

long TEdgeLookup::Find(double ordinate) const {
  const auto& p = MbrVecOrdinates;
  const long n = static_cast<long>(p.size());
  if (MbrDirection == TDirection::Neither || n == 0) return MbrPtrEdges->GetIndex(ordinate, MbrSelector);
  const double low = std::min(p.front(), p.back());
  const double high = std::max(p.front(), p.back());
  if (low > ordinate || ordinate > high) return MbrPtrEdges->GetIndex(ordinate, MbrSelector);
  // Ascending, interval i holds p[i] <= ordinate < p[i + 1]; descending, p[i + 1]
  // <= ordinate < p[i]. The points on the near side of the ordinate form a prefix
  // of k points, so only interval k - 1 can hold it, and does when it is an
  // interval (0 < k < n). A NaN has no point on the near side, and is in no
  // interval, as the scan finds.
  //
  // First the interval that the mean spacing points to: when it holds the
  // ordinate, the prefix ends there. A NaN, and a spacing too large to count in,
  // point nowhere.
  const double steps = MbrStep != 0 ? (ordinate - p.front()) / MbrStep : -1;
  if (steps >= 0 && steps < static_cast<double>(n - 1)) {
    const long i = static_cast<long>(steps);
    const bool holds = MbrDirection == TDirection::Ascending ? p[i] <= ordinate && ordinate < p[i + 1]
                                                             : p[i + 1] <= ordinate && ordinate < p[i];
    if (holds) return i;
  }
  const auto nearEnd =
      MbrDirection == TDirection::Ascending
          ? std::upper_bound(p.begin(), p.end(), ordinate)
          : std::partition_point(p.begin(), p.end(), [ordinate](double point) { return point > ordinate; });
  const long k = static_cast<long>(nearEnd - p.begin());
  return k > 0 && k < n ? k - 1 : n - 1;
}

TOrdinateMatch MatchOrdinates(const std::vector<double>& ordinates, const TAxis* edges, char selector, long cells,
                              const char* outOfRange) {
  TOrdinateMatch match;
  const std::size_t n = ordinates.size();
  match.Index.assign(n, -1);
  match.LookupFailure.assign(n, nullptr);
  match.RangeFailure.assign(n, nullptr);
  const TEdgeLookup lookup(edges, selector);
  for (std::size_t k = 0; k < n; ++k) {
    long index;
    try {
      index = lookup.Find(ordinates[k]);
    } catch (const char* message) {
      match.LookupFailure[k] = message;
      continue;
    }
    if (index < 0 || index >= cells)
      match.RangeFailure[k] = outOfRange;
    else
      match.Index[k] = index;
  }
  return match;
}

std::vector<double> ColumnCentres(const TMap* map) { return Centres(map, 'X'); }

std::vector<double> RowCentres(const TMap* map) { return Centres(map, 'Y'); }

TCellMatch::TCellMatch(const TMap* other, const std::vector<double>& xs, const std::vector<double>& ys,
                       const char* columnOutOfRange, const char* rowOutOfRange)
    : MbrPtrOther((other->RequireAxes(TMap::kNoAxesPointValMessage), other)),
      MbrColumns(MatchOrdinates(xs, other->GetXAxisInterval(), 'X', other->GetXDim(), columnOutOfRange)),
      MbrRows(MatchOrdinates(ys, other->GetYAxisInterval(), 'Y', other->GetYDim(), rowOutOfRange)),
      MbrVecColumnFails(FailureFlags(MbrColumns)),
      MbrVecRowFails(FailureFlags(MbrRows)),
      MbrLngFirstOfColumnRun(FirstOfRun(MbrColumns.Index)),
      MbrLngFirstOfRowRun(FirstOfRun(MbrRows.Index)) {}

void TCellMatch::CheckAll(TCellOrder order) const {
  long j, i;
  if (FirstFailingCell(order, MbrVecColumnFails, MbrVecRowFails, j, i)) ThrowFirstFailure(j, i);
}

void TCellMatch::ThrowFirstFailure(long j, long i) const {
  // Both look-ups run before either range check.
  if (MbrColumns.LookupFailure[j]) throw MbrColumns.LookupFailure[j];
  if (MbrRows.LookupFailure[i]) throw MbrRows.LookupFailure[i];
  if (MbrColumns.RangeFailure[j]) throw MbrColumns.RangeFailure[j];
  throw MbrRows.RangeFailure[i];
}

}  // namespace cellloops
