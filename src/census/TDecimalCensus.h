#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "TMachineWords.h"
#include "TMissMeter.h"
#include "TPlainDecimal.h"
#include "TDoubleBits.h"

class TValueCensus;

// Counts cell tokens that are plain decimals (TPlainDecimal::Read:
// "1207.15", "-9999", "5.", and "1.20715e3", whose value is a plain decimal's) by
// their digits read as one integer: for each number of decimals (negative for a
// power of ten beyond the last digit, "1.5e4") a window of counters indexed by that
// integer. Grids of classes or of elevations with a fixed number of decimals use a
// narrow range of such integers, so a cell costs an index instead of a hash look-up.
//
// Zeros are left to the caller, which keeps the form of the first one; so are
// tokens of any other form and values that would widen the windows beyond
// kMaxCounters counters in all.
class TDecimalCensus {
 public:
  static constexpr int kMaxDigits = TPlainDecimal::kMaxDigits;
  static constexpr std::size_t kMaxCounters = std::size_t{1} << 23;
  // Counters are 16 bits wide, which halves the windows' memory and cache use; a
  // counter that fills hands its cells on as a carry.
  using TCounter = std::uint16_t;
  static constexpr std::uint32_t kCounterLimit = UINT16_MAX;
  static constexpr std::size_t kInitialCounters = 1 << 10;

  // `counterLimit` (at most kCounterLimit) is the count at which a counter hands
  // its cells on and starts again.
  explicit TDecimalCensus(std::uint32_t counterLimit = kCounterLimit) : MbrCounterLimit(counterLimit) {}

  // Counts the token and returns true, or returns false and counts nothing.
  bool Add(const char* text, std::size_t length);

  // The same for a plain decimal already read into its digits and decimals, as
  // TPlainDecimal::Read gives them (not zero).
  bool AddDigits(std::int64_t digits, int decimals);

  // The same for a value that is already a double: it is counted when it is the
  // value of a plain decimal (TPlainDecimal::DigitsOf), which a map of
  // elevations with a fixed number of decimals holds in every cell. The number
  // of decimals that fitted the last value of its binary exponent is tried
  // first; when most values fit none (values of all 17 digits), the next ones are
  // refused without a try.
  bool AddValue(double value);

  // Hands every value counted, with its count, to the census and starts afresh.
  void Finish(TValueCensus& values);

 private:
  // Counters that start at zero. They come from calloc, whose large blocks are
  // fresh pages of zeros: a wide window costs no clearing, and its pages are
  // taken only as counters in them are raised.
  struct TFreeCounters {
    void operator()(TCounter* counters) const { std::free(counters); }
  };
  struct TWindow {
    std::int64_t base = 0;
    std::unique_ptr<TCounter[], TFreeCounters> counts;
    std::size_t size = 0;
  };
  struct TCarry {
    int decimals;
    std::int64_t digits;
  };

  // A counter is raised a few tokens after it was named, so that its cache line
  // is fetched meanwhile: a wide window is met at random places. So a counter
  // that may be pending is read only after RaisePending (NonePending asserts it).
  static constexpr std::size_t kPending = 16;
  struct TPending {
    TCounter* counter;
    int decimals;
    std::int64_t digits;
  };

  bool Widen(TWindow& window, std::int64_t digits);
  void Raise(const TPending& pending);
  void RaisePending();
  // Whether every counter named is raised: the counters are read (copied into a
  // wider window, or handed on by Finish) only then.
  bool NonePending() const;
  void Carry(int decimals, std::int64_t digits);

  // One window for each number of decimals, from -kMaxDigits (integers times a
  // power of ten, "1.5e4") to kMaxDigits.
  TWindow MbrWindows[2 * kMaxDigits + 1];
  TWindow& Window(int decimals) { return MbrWindows[decimals + kMaxDigits]; }
  std::size_t MbrCounters = 0;
  std::uint32_t MbrCounterLimit;
  // One entry per counterLimit cells of a value whose counter reached the limit.
  std::vector<TCarry> MbrCarries;
  TPending MbrPending[kPending] = {};
  std::size_t MbrNext = 0;
  // For each binary exponent, the number of decimals that fitted the last value
  // of that magnitude: values of a fixed number of significant digits need more
  // decimals the smaller they are ("3.142e-05": 8, "3.142e+02": 1).
  std::int8_t MbrValueDecimals[TDoubleBits::kMaxBiasedExponent + 1] = {};
  TMissMeter MbrValueMisses;
};

inline bool TDecimalCensus::Add(const char* text, std::size_t length) {
  std::int64_t digits;
  int decimals;
  return TPlainDecimal::Read(text, length, digits, decimals) && AddDigits(digits, decimals);
}

inline bool TDecimalCensus::AddValue(double value) {
  std::int64_t digits;
  if (MbrValueMisses.Bypass()) return false;
  std::int8_t& last = MbrValueDecimals[TDoubleBits::BiasedExponent(value)];
  if (TPlainDecimal::DigitsOf(value, last, digits) && AddDigits(digits, last)) return true;
  for (int decimals = 0; decimals <= kMaxDigits; ++decimals) {
    if (decimals != last && TPlainDecimal::DigitsOf(value, decimals, digits) && AddDigits(digits, decimals)) {
      last = static_cast<std::int8_t>(decimals);
      MbrValueMisses.Note(false);
      return true;
    }
  }
  MbrValueMisses.Note(true);
  return false;
}

inline bool TDecimalCensus::AddDigits(std::int64_t digits, int decimals) {
  TWindow& window = Window(decimals);
  std::uint64_t index = static_cast<std::uint64_t>(digits - window.base);
  if (index >= window.size) {
    if (!Widen(window, digits)) return false;
    index = static_cast<std::uint64_t>(digits - window.base);
  }
  TCounter* counter = &window.counts[index];
  TMachineWords::PrefetchForWrite(counter);
  TPending& slot = MbrPending[MbrNext];
  MbrNext = (MbrNext + 1) % kPending;
  if (slot.counter != nullptr) Raise(slot);
  slot = TPending{counter, decimals, digits};
  return true;
}

inline void TDecimalCensus::Raise(const TPending& pending) {
  if (++*pending.counter == MbrCounterLimit) {
    *pending.counter = 0;
    Carry(pending.decimals, pending.digits);
  }
}
