/*
 * Keeps one TCellCensus per part, all reading tokens by the same rule, and answers whole-grid
 * questions either by summing the parts or by handing their value censuses to TValueCensus, which
 * walks or cuts them as one.
 */
#include "TMergedCensus.h"

#include <algorithm>

TMergedCensus::TMergedCensus(std::size_t parts, const TCellRule& rule) : MbrRule(rule) { SetParts(parts); }

// The least of the threads (at least 1), cells over minBandCells and rows, raised to 1: 4 threads,
// 10 rows, 5000 cells, minBandCells 2000 give min(4, 2, 10) = 2.
std::size_t TMergedCensus::Bands(long rows, long long cells, unsigned threads, long long minBandCells) {
  const long long byCells = cells / minBandCells;
  return static_cast<std::size_t>(
      std::max(1LL, std::min({static_cast<long long>(std::max(threads, 1u)), byCells, static_cast<long long>(rows)})));
}

TMergedCensus::~TMergedCensus() = default;

void TMergedCensus::SetParts(std::size_t parts) {
  MbrParts.clear();
  for (std::size_t i = 0; i < parts; ++i) MbrParts.push_back(std::make_unique<TCellCensus>(MbrRule));
}

long TMergedCensus::NaNCount() const {
  long count = 0;
  for (const auto& part : MbrParts) count += part->NaNCount();
  return count;
}

std::size_t TMergedCensus::Items() const {
  std::size_t items = 0;
  for (const TValueCensus* values : Values()) items += values->Items();
  return items;
}

std::size_t TMergedCensus::Items(TCellCensus::TStretch stretch) const { return TValueCensus::Items(Values(), stretch); }

std::vector<TCellCensus::TStretch> TMergedCensus::Cut(std::size_t count) const {
  return TValueCensus::Cut(Values(), count);
}

void TMergedCensus::Finish() {
  for (const auto& part : MbrParts) part->Finish();
}

std::vector<TValueCensus*> TMergedCensus::Values() {
  std::vector<TValueCensus*> values;
  // Points into each part's values, so the pointers hold only until SetParts replaces the parts.
  for (const auto& part : MbrParts) values.push_back(&part->MbrValues);
  return values;
}

std::vector<const TValueCensus*> TMergedCensus::Values() const {
  std::vector<const TValueCensus*> values;
  for (const auto& part : MbrParts) values.push_back(&part->MbrValues);
  return values;
}
