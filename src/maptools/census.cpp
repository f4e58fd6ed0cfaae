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

// Counts rows [first, last) of the map and finishes the census on at most
// `threads` threads.
void CountRows(const TMap& map, long first, long last, TCellCensus& census, unsigned threads) {
  const long columns = map.GetXDim();
  census.ExpectCells(static_cast<long long>(last - first) * columns);
  for (long row = first; row < last; ++row) {
    const double* cells = map.MbrVecValues[static_cast<std::size_t>(row)].data();
    for (long column = 0; column < columns; ++column) census.AddValue(cells[column], TCellPlace{column, row});
  }
  census.Finish(threads);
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
  const long bands = static_cast<long>(std::clamp<long long>(cells / kMinBandCells, 1, threads));
  // Each band into a census of its own, whose places are the map's own; the walk
  // merges them.
  TMergedCensus census(static_cast<std::size_t>(bands));
  if (bands == 1) {
    CountRows(*map, 0, rows, census.Part(0), threads);
  } else {
    TTaskGroup::Run(static_cast<unsigned>(bands), [&](unsigned band) {
      CountRows(*map, rows * band / bands, rows * (band + 1) / bands, census.Part(band), 1);
    });
  }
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
