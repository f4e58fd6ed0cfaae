#include "TGridFileCensus.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "TDescriptorSource.h"

namespace {
// Counts the cells of one part; returns the index of the first cell not counted.
long long CountPart(TGridFileParts::TPart& part, long long cells, TCellCensus& census) {
  census.ExpectCells(cells - part.FirstCell());
  return part.Read(
      [&census](const char* text, std::size_t length, TCellPlace place) { census.AddToken(text, length, place); });
}
}  // namespace

TGridFileCensus::TGridFileCensus(const std::string& name, std::function<void(unsigned long long)> onRead,
                                 const TPartition& partition)
    : TGridFileCensus(TDescriptorSource(name), std::move(onRead), partition) {}

TGridFileCensus::TGridFileCensus(const TDescriptorSource& file, std::function<void(unsigned long long)> onRead,
                                 const TPartition& partition) {
  TGridFileParts parts(file, partition);
  Count(parts, onRead, partition.threads);
}

TGridFileCensus::TGridFileCensus(const std::string& name, const TGridHeader& header, long long cellsStart,
                                 const TCellRule& rule, std::function<void(unsigned long long)> onRead,
                                 const TPartition& partition)
    : TGridFileCensus(TDescriptorSource(name), header, cellsStart, rule, std::move(onRead), partition) {}

TGridFileCensus::TGridFileCensus(const TDescriptorSource& file, const TGridHeader& header, long long cellsStart,
                                 const TCellRule& rule, std::function<void(unsigned long long)> onRead,
                                 const TPartition& partition)
    : TMergedCensus(1, rule) {
  TGridFileParts parts(file, header, cellsStart, partition);
  Count(parts, onRead, partition.threads);
}

void TGridFileCensus::Count(TGridFileParts& parts, const std::function<void(unsigned long long)>& onRead,
                            unsigned threads) {
  const long long cells = parts.Header().Cells();
  const std::size_t count = parts.Parts();
  if (count == 1) {
    const std::unique_ptr<TGridFileParts::TPart> whole = parts.Open(0, onRead);
    CountPart(*whole, cells, Part(0));
    // The sort after the reading looks for a stop as the reading does.
    Part(0).Finish(std::max(threads, 1u), [&whole] { whole->ReportRead(); });
    return;
  }

  SetParts(count);
  parts.ReadAll(onRead, [this, cells](std::size_t index, TGridFileParts::TPart& part) {
    const long long reached = CountPart(part, cells, Part(index));
    Part(index).Finish(1, [&part] { part.ReportRead(); });
    return reached;
  });
}
