#include "TGridFileCensus.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "TDescriptorSource.h"

namespace {
// Thrown into the reading of a part when a part before it has failed.
struct TCancelled {};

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
    Part(0).Finish(std::max(threads, 1u));
    return;
  }

  SetParts(count);
  // The bytes each part has read, which the first part reports as one sum.
  std::unique_ptr<std::atomic<unsigned long long>[]> bytes(new std::atomic<unsigned long long>[count]);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = 0;
  // The first part that failed: the parts after it stop, those before it go on,
  // since one of them may fail first in file order.
  std::atomic<std::size_t> firstFailed{count};
  std::vector<std::unique_ptr<TGridFileParts::TPart>> opened(count);
  std::vector<long long> reached(count);
  TTaskGroup::Run(static_cast<unsigned>(count), [&](unsigned index) {
    try {
      std::function<void(unsigned long long)> progress;
      if (index == 0) {
        progress = [&onRead, &bytes, count](unsigned long long own) {
          if (!onRead) return;
          for (std::size_t i = 1; i < count; ++i) own += bytes[i].load(std::memory_order_relaxed);
          onRead(own);
        };
      } else {
        progress = [&firstFailed, &bytes, index](unsigned long long own) {
          if (firstFailed.load(std::memory_order_relaxed) < index) throw TCancelled{};
          bytes[index].store(own, std::memory_order_relaxed);
        };
      }
      opened[index] = parts.Open(index, std::move(progress));
      reached[index] = CountPart(*opened[index], cells, Part(index));
      Part(index).Finish();
    } catch (...) {
      std::size_t failed = firstFailed.load();
      while (index < failed && !firstFailed.compare_exchange_weak(failed, index)) {
      }
      throw;
    }
  });
  for (std::size_t i = 0; i + 1 < count; ++i) parts.CheckJoin(reached[i], *opened[i + 1]);
}
