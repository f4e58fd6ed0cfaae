#include <algorithm>

#include "TCellCensus.h"
#include "TMap.h"
#include "TMapTools.h"
#include "TMergedCensus.h"
#include "TTaskGroup.h"

namespace {
// A map is counted in bands of rows at once, a band a thread, each band of at
// least this many cells: a map of fewer than twice as many is counted whole.
const long long kMinBandCells = 1LL << 19;

// Counts rows [first, last) of the map.
void CountRows(const TMap& map, long first, long last, TCellCensus& census) {
  const long columns = map.GetXDim();
  census.ExpectCells(static_cast<long long>(last - first) * columns);
  for (long row = first; row < last; ++row)
    census.AddRows(map.MbrVecValues[static_cast<std::size_t>(row)].data(), row, 1, columns);
}
}  // namespace

ValueCountTable TMapTools::CountValues(TMap* map) { return CountValues(map, TCensusThreads::Shared); }

ValueCountTable TMapTools::CountValues(TMap* map, TCensusThreads threads) {
  return CountValues(map, TThreadLimit{threads == TCensusThreads::Shared ? TTaskGroup::HardwareThreads() : 1});
}

ValueCountTable TMapTools::CountValues(TMap* map, TThreadLimit limit) {
  const long rows = map->GetYDim();
  const unsigned threads = std::max(limit.threads, 1u);
  const long long cells = static_cast<long long>(rows) * map->GetXDim();
  // Each band into a census of its own, whose places are the map's own; the walk
  // merges them.
  TMergedCensus census(TMergedCensus::Bands(rows, cells, threads, kMinBandCells));
  census.CountBands(rows, threads,
                    [map](unsigned, long first, long last, TCellCensus& part) { CountRows(*map, first, last, part); });
  ValueCountTable table;
  census.ForEachAscending([&table](double value, long count) { table.emplace_hint(table.end(), value, count); });
  return table;
}

long TMapTools::CountValues(TMap* map, double value) {
  long count = 0;
  for (const auto& row : map->MbrVecValues)
    for (double cell : row) count += cell == value;
  return count;
}
