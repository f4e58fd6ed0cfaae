#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "TCellCensus.h"
#include "TCellRule.h"
#include "TTaskGroup.h"

// The census of one grid counted in parts, each into a TCellCensus of its own
// (on a thread of its own, say), and walked as one: each value once, with the sum
// of its counts, and 0 and -0 named by the first zero of the grid, since every
// part places its cells in the same grid.
class TMergedCensus {
 public:
  // `parts` censuses whose tokens are read by `rule`.
  explicit TMergedCensus(std::size_t parts = 1, const TCellRule& rule = TCellRule::Strict());
  ~TMergedCensus();
  TMergedCensus(const TMergedCensus&) = delete;
  TMergedCensus& operator=(const TMergedCensus&) = delete;

  std::size_t Parts() const { return MbrParts.size(); }
  TCellCensus& Part(std::size_t index) { return *MbrParts[index]; }

  // The bands of rows in which a grid of `rows` rows and `cells` cells is counted
  // on at most `threads` threads: one a thread, each of at least `minBandCells`
  // cells and one row, and at least one band.
  static std::size_t Bands(long rows, long long cells, unsigned threads, long long minBandCells);

  // Counts a grid of `rows` rows in Parts() bands of rows at once, band i on a
  // thread of its own into Part(i): countRows(band, first, last, part) counts rows
  // [first, last) at their places in the whole grid. A census of one band is
  // finished on `threads` threads, each of several on its own thread, calling
  // step(band) (when given) between pieces of its sort, on the band's thread, so
  // that a throw can stop it (TCellCensus::Finish). The first band's failure, or
  // the lowest band's, is passed on once all have ended.
  template <class CountRows>
  void CountBands(long rows, unsigned threads, CountRows&& countRows,
                  const std::function<void(unsigned band)>& step = nullptr) {
    const std::size_t bands = Parts();
    TTaskGroup::Run(static_cast<unsigned>(bands), [&](unsigned band) {
      const long first = static_cast<long>(static_cast<long long>(rows) * band / static_cast<long long>(bands));
      const long last = static_cast<long>(static_cast<long long>(rows) * (band + 1) / static_cast<long long>(bands));
      TCellCensus& part = Part(band);
      countRows(band, first, last, part);
      TTaskGroup::TStep bandStep;
      if (step) bandStep = [&step, band] { step(band); };
      part.Finish(bands == 1 ? threads : 1, bandStep);
    });
  }

  // The NaN cells, which the walk leaves out.
  long NaNCount() const;

  // Finishes the parts not yet finished, on the caller's thread.
  void Finish();

  // Calls visit(value, count) for every distinct value in ascending order; 0 and
  // -0 are one value. Finishes the parts first. Consumes the census.
  template <class Visit>
  void ForEachAscending(Visit&& visit) {
    Finish();
    TValueCensus::ForEachAscending(Values(), visit);
  }

  // About the number of lines of the walk of the finished census, and the walk cut
  // into at most `count` stretches that may be walked on several threads at once.
  std::size_t Items() const;
  std::vector<TCellCensus::TStretch> Cut(std::size_t count) const;
  // At least the number of values of the stretch's walk, and about it.
  std::size_t Items(TCellCensus::TStretch stretch) const;
  template <class Visit>
  void WalkStretch(TCellCensus::TStretch stretch, Visit&& visit) const {
    TValueCensus::WalkStretch(Values(), stretch, visit);
  }

 protected:
  // Counts in `parts` parts: only before anything is counted.
  void SetParts(std::size_t parts);

 private:
  std::vector<TValueCensus*> Values();
  std::vector<const TValueCensus*> Values() const;

  const TCellRule& MbrRule;
  std::vector<std::unique_ptr<TCellCensus>> MbrParts;
};
