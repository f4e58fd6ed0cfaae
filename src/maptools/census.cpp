#include "TCellCensus.h"
#include "TMap.h"
#include "TMapTools.h"
#include "TTwoThreads.h"

namespace {
// Maps of this many cells or more are counted in two halves at once when the
// census may share its work.
const long long kTwoThreadCells = 1LL << 20;

// Counts rows [first, last) of the map and finishes the census.
void CountRows(const TMap& map, long first, long last, TCellCensus& census, bool shareWork) {
  const long columns = map.GetXDim();
  census.ExpectCells(static_cast<long long>(last - first) * columns);
  for (long row = first; row < last; ++row) {
    const double* cells = map.MbrVecValues[static_cast<std::size_t>(row)].data();
    for (long column = 0; column < columns; ++column) census.AddValue(cells[column], TCellPlace{column, row});
  }
  census.Finish(shareWork);
}
}  // namespace

ValueCountTable TMapTools::CountValues(TMap* map) { return CountValues(map, TCensusThreads::Shared); }

ValueCountTable TMapTools::CountValues(TMap* map, TCensusThreads threads) {
  const long rows = map->GetYDim();
  const bool shared = threads == TCensusThreads::Shared;
  // The northern and the southern rows: the walk merges the two censuses, whose
  // places are the map's own.
  TCellCensus north;
  TCellCensus south;
  if (shared && static_cast<long long>(rows) * map->GetXDim() >= kTwoThreadCells) {
    const long half = rows / 2;
    TTwoThreads::Run([&] { CountRows(*map, half, rows, south, false); },
                     [&] { CountRows(*map, 0, half, north, false); });
  } else {
    CountRows(*map, 0, rows, north, shared);
    south.Finish();
  }
  ValueCountTable table;
  TCellCensus::ForEachAscending(north, south,
                                [&table](double value, long count) { table.emplace_hint(table.end(), value, count); });
  return table;
}

long TMapTools::CountValues(TMap* map, double value) {
  long count = 0;
  for (const auto& row : map->MbrVecValues)
    for (double cell : row) count += cell == value;
  return count;
}
