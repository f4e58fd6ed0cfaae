/*
 * Implements the out-of-line parts of TCellCensus: the token census made on first need, the end of
 * counting, and the counting of a block of decimal text. The token census shares the census's
 * value and decimal censuses. Finish returns at once once counting is over.
 */
#include "TCellCensus.h"

#include <cstdint>

#include "TDecimalBlocks.h"
#include "TPlainDecimal.h"

TCellCensus::TCellCensus(const TCellRule& rule) : MbrRule(rule) {}

TCellCensus::~TCellCensus() = default;

TTokenCensus* TCellCensus::MakeTokens() {
  MbrTokens = std::make_unique<TTokenCensus>(MbrValues, MbrDecimals, MbrRule);
  return MbrTokens.get();
}

void TCellCensus::Finish(unsigned threads, const TTaskGroup::TStep& step) {
  if (!MbrValues.Counting()) return;
  // Sorting comes last, after the decimal census and the token census have been finished.
  MbrDecimals.Finish(MbrValues);
  if (MbrTokens) {
    MbrTokens->Finish();
    MbrTokens.reset();
  }
  MbrValues.Sort(threads, step);
}

std::size_t TCellCensus::AddDecimalBlock(const char* block, long long first, long ncols, std::size_t& cells) {
  assert(MbrValues.Counting() && "nothing is added after Finish");
  std::int64_t digits[TDecimalBlocks::kMaxTokens];
  int decimals[TDecimalBlocks::kMaxTokens];
  std::uint32_t negativeZeros;
  const std::size_t taken = TDecimalBlocks::ReadDigits(block, digits, decimals, negativeZeros, cells);
  if (taken == 0) return 0;
  for (std::size_t i = 0; i < cells; ++i) {
    // A zero is never counted by digits; its sign comes from bit i of negativeZeros, so bit 2 set
    // makes cell 2 of the block -0.0.
    const bool zero = digits[i] == 0;
    if (!zero && MbrDecimals.AddDigits(digits[i], decimals[i])) continue;
    const double value = !zero                            ? TPlainDecimal::Value(digits[i], decimals[i])
                         : (negativeZeros >> i & 1u) != 0 ? -0.0
                                                          : 0.0;
    // Place from the grid index, e.g. first 7, i 1, ncols 3: cell 8 is column 2 of row 2.
    const long long cell = first + static_cast<long long>(i);
    MbrValues.Add(value, TCellPlace{static_cast<long>(cell % ncols), static_cast<long>(cell / ncols)});
  }
  return taken;
}
