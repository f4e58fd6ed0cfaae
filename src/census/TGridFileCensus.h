#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "TCellCensus.h"
#include "TGridFileParts.h"

class TDescriptorSource;

// Counts the cell values of one grid file. A large regular file is read in two
// parts at once (TGridFileParts), each on a thread of its own and into a census
// of its own; the walk merges the two. A failure is the one that a reading from
// start to end would meet first.
class TGridFileCensus {
 public:
  static constexpr long long kAutomaticSplit = TGridFileParts::kAutomaticSplit;

  // Opens the named file once, reads and checks the whole of it and counts its
  // cells; throws the reader's messages. `split` is as for TGridFileParts.
  // `onRead`, when given, is called with the number of bytes read so far, from
  // one thread at a time.
  explicit TGridFileCensus(const std::string& name, std::function<void(unsigned long long)> onRead = nullptr,
                           long long split = kAutomaticSplit);
  // The same for a file already open, read from where its input starts through
  // that opening alone.
  explicit TGridFileCensus(const TDescriptorSource& file, std::function<void(unsigned long long)> onRead = nullptr,
                           long long split = kAutomaticSplit);

  // The same for a file whose header was read by another reader: cells of the
  // header's size start `cellsStart` bytes into the input and are read by `rule`.
  TGridFileCensus(const std::string& name, const TGridHeader& header, long long cellsStart, const TCellRule& rule,
                  std::function<void(unsigned long long)> onRead = nullptr, long long split = kAutomaticSplit);
  TGridFileCensus(const TDescriptorSource& file, const TGridHeader& header, long long cellsStart,
                  const TCellRule& rule, std::function<void(unsigned long long)> onRead = nullptr,
                  long long split = kAutomaticSplit);

  // The NaN cells, which the walk leaves out.
  long NaNCount() const { return MbrFirst.NaNCount() + MbrSecond.NaNCount(); }

  // Calls visit(value, count) for every distinct value in ascending order.
  // Consumes the census.
  template <class Visit>
  void ForEachAscending(Visit&& visit) {
    TCellCensus::ForEachAscending(MbrFirst, MbrSecond, visit);
  }

  // About the number of values; see TValueCensus::Items.
  std::size_t Items() const { return TCellCensus::Items(MbrFirst, MbrSecond); }
  // The walk in at most `count` stretches, which may be walked on two threads at once.
  std::vector<TCellCensus::TStretch> Cut(std::size_t count) const {
    return TCellCensus::Cut(MbrFirst, MbrSecond, count);
  }
  template <class Visit>
  void WalkStretch(TCellCensus::TStretch stretch, Visit&& visit) const {
    TCellCensus::WalkStretch(MbrFirst, MbrSecond, stretch, visit);
  }

 private:
  void Count(TGridFileParts& parts, const std::function<void(unsigned long long)>& onRead);

  TCellCensus MbrFirst;
  TCellCensus MbrSecond;
};
