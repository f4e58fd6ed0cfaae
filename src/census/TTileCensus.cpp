#include "TTileCensus.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {
using TRun = TTileCensus::TRun;

// Merges the ascending runs of the next tile into those of the tiles before it.
// Equal values become one run, named by the earlier tile's form.
std::vector<TRun> Merge(const std::vector<TRun>& before, const std::vector<TRun>& next) {
  std::vector<TRun> merged;
  merged.reserve(before.size() + next.size());
  auto a = before.begin();
  auto b = next.begin();
  while (a != before.end() || b != next.end()) {
    if (b == next.end() || (a != before.end() && a->value < b->value)) {
      merged.push_back(*a++);
    } else if (a == before.end() || b->value < a->value) {
      merged.push_back(*b++);
    } else {
      merged.push_back({a->value, a->count + b->count, a->area + b->area});
      ++a;
      ++b;
    }
  }
  return merged;
}
}  // namespace

TTileCensus::TTileCensus(std::size_t tiles, bool skipNoData, bool sharesWanted)
    : MbrSkipNoData(skipNoData),
      MbrSharesWanted(sharesWanted),
      MbrTiles(tiles),
      MbrNaN{std::numeric_limits<double>::quiet_NaN(), 0, 0} {}

TTileCensus::~TTileCensus() = default;

bool TTileCensus::LeftOut(double value, bool skipNoData, bool hasNoData, double nodata) {
  return skipNoData && hasNoData && (value == nodata || (std::isnan(value) && std::isnan(nodata)));
}

bool TTileCensus::LeftOut(const TInputCensus& tile, double value) const {
  return LeftOut(value, MbrSkipNoData, tile.HasNoData(), tile.NoData());
}

void TTileCensus::CountNaN(const TInputCensus& tile) {
  if (LeftOut(tile, MbrNaN.value)) return;
  MbrNaN.count += tile.NaNCount();
  MbrNaN.area += static_cast<double>(tile.NaNCount()) * tile.CellArea();
}

void TTileCensus::Add(std::unique_ptr<TInputCensus> tile) {
  CountNaN(*tile);
  // A tile alone is walked as its lines are written, unless shares leaving out a
  // number's cells need their count before the first line.
  const bool sharesNeedWalk = MbrSharesWanted && MbrSkipNoData && tile->HasNoData() && !std::isnan(tile->NoData());
  if (MbrTiles == 1 && !sharesNeedWalk) {
    MbrKept = std::move(tile);
    return;
  }
  const double area = tile->CellArea();
  std::vector<TRun> next;
  tile->ForEachAscending([&](double value, long count) {
    if (!LeftOut(*tile, value)) next.push_back({value, count, static_cast<double>(count) * area});
  });
  MbrRuns = Merge(MbrRuns, next);
}

long long TTileCensus::Counted() const {
  long long counted = MbrNaN.count;
  if (MbrKept) {
    // The NaN cells are among the tile's cells, left out or not.
    return MbrKept->Cells() - MbrKept->NaNCount() + counted;
  }
  for (const TRun& run : MbrRuns) counted += run.count;
  return counted;
}

TInputCensus* TTileCensus::Plain() {
  if (!MbrKept || (MbrSkipNoData && MbrKept->HasNoData()) || MbrKept->NaNCount() != 0) return nullptr;
  return MbrKept.get();
}
