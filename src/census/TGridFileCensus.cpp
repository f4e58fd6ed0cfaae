#include "TGridFileCensus.h"

#include <atomic>
#include <memory>
#include <utility>

#include "TDescriptorSource.h"

#include "TTwoThreads.h"

namespace {
// Thrown into the second part's reading when the first part has failed.
struct TCancelled {};

// Counts the cells of one part; returns the index of the first cell not counted.
long long CountPart(TGridFileParts::TPart& part, long long cells, TCellCensus& census) {
  census.ExpectCells(cells - part.FirstCell());
  return part.Read(
      [&census](const char* text, std::size_t length, TCellPlace place) { census.AddToken(text, length, place); });
}
}  // namespace

TGridFileCensus::TGridFileCensus(const std::string& name, std::function<void(unsigned long long)> onRead,
                                 long long split)
    : TGridFileCensus(TDescriptorSource(name), std::move(onRead), split) {}

TGridFileCensus::TGridFileCensus(const TDescriptorSource& file, std::function<void(unsigned long long)> onRead,
                                 long long split) {
  TGridFileParts parts(file, split);
  Count(parts, onRead);
}

TGridFileCensus::TGridFileCensus(const std::string& name, const TGridHeader& header, long long cellsStart,
                                 const TCellRule& rule, std::function<void(unsigned long long)> onRead, long long split)
    : TGridFileCensus(TDescriptorSource(name), header, cellsStart, rule, std::move(onRead), split) {}

TGridFileCensus::TGridFileCensus(const TDescriptorSource& file, const TGridHeader& header, long long cellsStart,
                                 const TCellRule& rule, std::function<void(unsigned long long)> onRead, long long split)
    : MbrFirst(rule), MbrSecond(rule) {
  TGridFileParts parts(file, header, cellsStart, split);
  Count(parts, onRead);
}

void TGridFileCensus::Count(TGridFileParts& parts, const std::function<void(unsigned long long)>& onRead) {
  const long long cells = parts.Header().Cells();
  if (!parts.TwoParts()) {
    if (onRead) parts.First().OnRead(onRead);
    CountPart(parts.First(), cells, MbrFirst);
    MbrFirst.Finish();
    MbrSecond.Finish();
    return;
  }

  std::atomic<bool> cancelled{false};
  std::atomic<unsigned long long> secondBytes{0};
  long long firstReached = 0;
  std::unique_ptr<TGridFileParts::TPart> second;
  TTwoThreads::Run(
      [&] {
        second = parts.OpenSecond([&cancelled, &secondBytes](unsigned long long bytes) {
          if (cancelled.load(std::memory_order_relaxed)) throw TCancelled{};
          secondBytes.store(bytes, std::memory_order_relaxed);
        });
        CountPart(*second, cells, MbrSecond);
        MbrSecond.Finish(false);
      },
      [&] {
        try {
          parts.First().OnRead([&onRead, &secondBytes](unsigned long long bytes) {
            if (onRead) onRead(bytes + secondBytes.load(std::memory_order_relaxed));
          });
          firstReached = CountPart(parts.First(), cells, MbrFirst);
          MbrFirst.Finish(false);
        } catch (...) {
          cancelled = true;
          throw;
        }
      });
  parts.CheckJoin(firstReached, *second);
}
