#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "TInputCensus.h"

// The census of gridcensus's inputs counted together as the tiles of one grid.
// Each tile's cells of its own no-data value may be left out. The tiles are walked
// one by one as they come and merged: equal values become one run, named by the
// earlier tile's form, so the first 0 or -0 of the tiles in order names the pair.
// The one tile of a census of one is instead kept and walked as its lines are
// written, unless shares are wanted and the cells they are taken of can only be
// told by a walk.
class TTileCensus {
 public:
  // One value's cells, and their area.
  struct TRun {
    double value;
    long long count;
    double area;
  };

  // `tiles` inputs are to come. With `skipNoData`, each tile's cells that hold its
  // no-data value are left out. With `sharesWanted`, Counted() must be exact
  // before the walk.
  TTileCensus(std::size_t tiles, bool skipNoData, bool sharesWanted);
  ~TTileCensus();
  TTileCensus(const TTileCensus&) = delete;
  TTileCensus& operator=(const TTileCensus&) = delete;

  // Takes the next tile; a tile that is merged is walked now and freed.
  void Add(std::unique_ptr<TInputCensus> tile);

  // The cells the shares are taken of: those counted, NaN cells among them. Exact
  // unless shares are not wanted and a number's cells are left out.
  long long Counted() const;

  // The one tile when its walk is the whole census as it stands: nothing is left
  // out and no cell is NaN; null otherwise.
  TInputCensus* Plain();

  // Whether cells holding `value` are left out of a census that skips no-data
  // (`skipNoData`) of a grid with the given no-data value: those equal to it, and
  // NaN cells when it is NaN.
  static bool LeftOut(double value, bool skipNoData, bool hasNoData, double nodata);

  // Calls visit(run) for every value in ascending order, and for NaN last when
  // NaN cells are counted. Consumes the census.
  template <class Visit>
  void ForEachRun(Visit&& visit) {
    if (MbrKept) {
      const double area = MbrKept->CellArea();
      MbrKept->ForEachAscending([&](double value, long count) {
        if (!LeftOut(*MbrKept, value)) visit(TRun{value, count, static_cast<double>(count) * area});
      });
      MbrKept.reset();
    } else {
      for (const TRun& run : MbrRuns) visit(run);
    }
    if (MbrNaN.count > 0) visit(MbrNaN);
  }

 private:
  // Whether the tile's cells of `value` are left out.
  bool LeftOut(const TInputCensus& tile, double value) const;
  // Counts the tile's NaN cells in the NaN run unless they are left out.
  void CountNaN(const TInputCensus& tile);

  bool MbrSkipNoData;
  bool MbrSharesWanted;
  std::size_t MbrTiles;
  // The one tile, kept for its walk.
  std::unique_ptr<TInputCensus> MbrKept;
  // The merged runs of the tiles walked, ascending, and their NaN cells.
  std::vector<TRun> MbrRuns;
  TRun MbrNaN;
};
