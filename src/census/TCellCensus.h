#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <vector>

#include "TCellPlace.h"
#include "TCellRule.h"
#include "TDecimalCensus.h"
#include "TTokenCensus.h"
#include "TValueCensus.h"

// The one way into the census: the cells of a map, given as values, and the
// cells of a grid file, given as the text of their tokens, both with their
// places. Tokens are read by the census's TCellRule (TTokenCensus); values go
// straight to the value census (TValueCensus), which hands every distinct value
// out with its count in ascending order.
class TCellCensus {
 public:
  using TStretch = TValueCensus::TStretch;

  explicit TCellCensus(const TCellRule& rule = TCellRule::Strict());
  ~TCellCensus();
  TCellCensus(const TCellCensus&) = delete;
  TCellCensus& operator=(const TCellCensus&) = delete;

  // Says how many cells at most are still to come (see TValueCensus::ExpectCells).
  void ExpectCells(long long cells) { MbrValues.ExpectCells(cells); }

  // A value of a plain decimal is counted by its digits (TDecimalCensus), any
  // other by its bits.
  void AddValue(double value, TCellPlace place) {
    assert(MbrValues.Counting() && "nothing is added after Finish");
    if (!MbrDecimals.AddValue(value)) MbrValues.Add(value, place);
  }
  // `count` cells of a grid of `ncols` columns held in file order, of any type a
  // double holds, as values: cells[i] is the grid's cell first + i, at column
  // (first + i) % ncols of row (first + i) / ncols. They need not make whole rows.
  template <class T>
  void AddCells(const T* cells, long long first, long long count, long ncols) {
    if (count == 0) return;
    assert(ncols > 0 && "cells stand in columns");
    TCellPlace place{static_cast<long>(first % ncols), static_cast<long>(first / ncols)};
    for (long long i = 0; i < count; ++i) {
      AddValue(static_cast<double>(cells[i]), place);
      if (++place.column == ncols) {
        place.column = 0;
        ++place.row;
      }
    }
  }
  // The cells of `rows` whole rows from row `firstRow` on (AddCells).
  template <class T>
  void AddRows(const T* cells, long firstRow, long rows, long ncols) {
    AddCells(cells, static_cast<long long>(firstRow) * ncols, static_cast<long long>(rows) * ncols, ncols);
  }
  // Counts the plain decimals of a block of text (TDecimalBlocks::ReadDigits, only
  // where TDecimalBlocks::Available()), the grid's cells first, first + 1, ... of a
  // grid of `ncols` columns: by their digits, or by value with their places where
  // the windows of digits would grow too wide and for zeros. Sets `cells` to how
  // many and returns the bytes taken, or 0, counting nothing, for a block it
  // leaves to AddToken (TGridScanner::ReadBlockRange's readBlock).
  std::size_t AddDecimalBlock(const char* block, long long first, long ncols, std::size_t& cells);
  // Reads the token by the rule, which throws for a token that is no cell value.
  void AddToken(const char* text, std::size_t length, TCellPlace place) {
    assert(MbrValues.Counting() && "nothing is added after Finish");
    TTokenCensus* tokens = MbrTokens.get();
    if (tokens == nullptr) tokens = MakeTokens();
    tokens->Add(text, length, place);
  }

  // Ends the counting and sorts what was counted, a long list on at most
  // `threads` threads, the caller's among them (a census counted on a thread of
  // its own is sorted there). Done by the walks when not done before. Nothing may
  // be added after. `step`, when given, is called on the caller's thread between
  // pieces of the sort (TValueCensus::Sort): a throw from it stops the sort.
  void Finish(unsigned threads = 1, const TTaskGroup::TStep& step = nullptr);

  // The NaN cells, which have no place in the order and are left out of the walks.
  long NaNCount() const { return MbrValues.NaNCount(); }

  // Calls visit(value, count) for every distinct value, in ascending order; 0 and
  // -0 are one value. Consumes the census. The censuses of the parts of one grid
  // are walked together by TMergedCensus.
  template <class Visit>
  void ForEachAscending(Visit&& visit) {
    Finish();
    MbrValues.ForEachAscending(visit);
  }

 private:
  friend class TMergedCensus;

  TTokenCensus* MakeTokens();

  const TCellRule& MbrRule;
  TValueCensus MbrValues;
  // The decimals of values and of tokens alike.
  TDecimalCensus MbrDecimals;
  // Made at the first token, with the census's decimals: a census of values
  // alone needs no table of texts.
  std::unique_ptr<TTokenCensus> MbrTokens;
};
