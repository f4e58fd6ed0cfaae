/*
 * Counts a grid file's cells, either as one part on the caller's thread or as several parts read
 * concurrently by TGridFileParts::ReadAll. Each part feeds its own TCellCensus, taken from
 * Part(index). CountPart feeds tokens one by one, or, where TDecimalBlocks is available, blocks of
 * plain decimals first and the left-over text as tokens. Once a part is read, its census is
 * finished, with the part's ReportRead as the step between stages. The constructors taking a name
 * open a TDescriptorSource and delegate to those taking the open file.
 */
#include "TGridFileCensus.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "TDecimalBlocks.h"
#include "TDescriptorSource.h"

namespace {
// Counts the cells of one part; returns the index of the first cell not counted.
// Where the blocks run, blocks of plain decimals are counted by their digits at
// once, and the text they leave token by token.
long long CountPart(TGridFileParts::TPart& part, long long cells, long ncols, TCellCensus& census) {
  // The expectation runs from the part's first cell to the grid's end: 1,000,000 cells with a part
  // starting at 750,000 gives 250,000.
  census.ExpectCells(cells - part.FirstCell());
  const auto countToken = [&census](const char* text, std::size_t length, TCellPlace place) {
    census.AddToken(text, length, place);
  };
  if (!TDecimalBlocks::Available()) return part.Read(countToken);
  return part.ReadBlocks(
      [&census, ncols](const char* block, long long cell, std::size_t& count) {
        // `count` is passed by reference, so the census and ReadBlocks share how many cells of the
        // block were taken.
        return census.AddDecimalBlock(block, cell, ncols, count);
      },
      countToken);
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
  // The header given by the caller lets the parts start at `cellsStart` without reading a header
  // again.
  TGridFileParts parts(file, header, cellsStart, partition);
  Count(parts, onRead, partition.threads);
}

void TGridFileCensus::Count(TGridFileParts& parts, const std::function<void(unsigned long long)>& onRead,
                            unsigned threads) {
  const long long cells = parts.Header().Cells();
  const long ncols = parts.Header().ncols;
  const std::size_t count = parts.Parts();
  // A single part is read on this thread, so its sort below may use all the threads allowed, and
  // at least one.
  if (count == 1) {
    const std::unique_ptr<TGridFileParts::TPart> whole = parts.Open(0, onRead);
    CountPart(*whole, cells, ncols, Part(0));
    // The sort after the reading looks for a stop as the reading does.
    Part(0).Finish(std::max(threads, 1u), [&whole] { whole->ReportRead(); });
    return;
  }

  // The parts' censuses must exist before ReadAll, since each concurrent reader writes into
  // Part(index) of its own.
  SetParts(count);
  parts.ReadAll(onRead, [this, cells, ncols](std::size_t index, TGridFileParts::TPart& part) {
    const long long reached = CountPart(part, cells, ncols, Part(index));
    // One thread per sort here, as the parts already run side by side.
    Part(index).Finish(1, [&part] { part.ReportRead(); });
    return reached;
  });
}
