/*
 * Implements the out-of-line steps of the decimal census: widening a window of counters, draining
 * the ring of pending raises, recording carries, and handing every count to a TValueCensus. Each
 * pending entry holds a raw pointer into a window's counters. So Widen and Finish drain the ring
 * before they copy, free or read those counters. Finish walks every window, skipping all-zero
 * words. It then hands on each carry at the counter limit and resets all windows, so the census
 * can count afresh.
 */
#include "TDecimalCensus.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "TValueCensus.h"

namespace {
// With 16-bit counters, this is 8 counters per 64-bit word.
const std::size_t kWordCounters = sizeof(std::uint64_t) / sizeof(TDecimalCensus::TCounter);
}  // namespace

void TDecimalCensus::RaisePending() {
  for (TPending& pending : MbrPending) {
    if (pending.counter != nullptr) Raise(pending);
    // The slot is emptied so that a later AddDigits finds it free and does not raise the same
    // counter a second time.
    pending = TPending{};
  }
}

bool TDecimalCensus::NonePending() const {
  for (const TPending& pending : MbrPending)
    if (pending.counter != nullptr) return false;
  return true;
}

bool TDecimalCensus::Widen(TWindow& window, std::int64_t digits) {
  const std::size_t size = window.size;
  // A first window of kInitialCounters (1024) counters is centred on the value: digits 1207 gives
  // base 695, covering 695 to 1718.
  std::int64_t base = digits - static_cast<std::int64_t>(kInitialCounters / 2);
  std::size_t wider = kInitialCounters;
  if (size > 0) {
    // Grow towards the new value, at least doubling, so that a drifting range
    // costs few copies.
    const std::int64_t low = std::min(window.base, digits);
    const std::int64_t high = std::max(window.base + static_cast<std::int64_t>(size) - 1, digits);
    const auto needed = static_cast<std::uint64_t>(high - low) + 1;
    if (needed > kMaxCounters) return false;
    wider = std::max<std::size_t>(2 * size, static_cast<std::size_t>(needed));
    // Growing downwards keeps the old top end. For example, base 100 with size 1024 (100 to 1123)
    // and digits 50 gives needed 1074, wider 2048 and base 100 + 1024 - 2048 = -924. Growing
    // upwards keeps the old base.
    base = digits < window.base ? window.base + static_cast<std::int64_t>(size) - static_cast<std::int64_t>(wider)
                                : window.base;
  }
  // The cap is on all windows together, not on this one alone.
  if (MbrCounters - size + wider > kMaxCounters) return false;
  // Pending entries point into the old counters, which are freed when `counts` replaces them
  // below.
  RaisePending();
  std::unique_ptr<TCounter[], TFreeCounters> counts(static_cast<TCounter*>(std::calloc(wider, sizeof(TCounter))));
  if (counts == nullptr) throw std::bad_alloc();
  assert(NonePending());
  // The old counters land at offset window.base - base in the new block.
  if (size > 0) std::copy(window.counts.get(), window.counts.get() + size, counts.get() + (window.base - base));
  window.counts = std::move(counts);
  window.size = wider;
  window.base = base;
  MbrCounters += wider - size;
  return true;
}

void TDecimalCensus::Carry(int decimals, std::int64_t digits) { MbrCarries.push_back(TCarry{decimals, digits}); }

void TDecimalCensus::Finish(TValueCensus& values) {
  RaisePending();
  assert(NonePending());
  for (int decimals = -kMaxDigits; decimals <= kMaxDigits; ++decimals) {
    TWindow& window = Window(decimals);
    const TCounter* const counts = window.counts.get();
    const std::size_t size = window.size;
    for (std::size_t i = 0; i < size; ++i) {
      // A wide window is mostly empty: its counters are passed a word at a time.
      std::uint64_t word;
      if (i % kWordCounters == 0 && i + kWordCounters <= size) {
        std::memcpy(&word, counts + i, sizeof word);
        if (word == 0) {
          // The loop's ++i then lands on the first counter of the next word.
          i += kWordCounters - 1;
          continue;
        }
      }
      if (counts[i] != 0)
        values.AddTallied(TPlainDecimal::Value(window.base + static_cast<std::int64_t>(i), decimals),
                          counts[i]);
    }
    window = TWindow{};
  }
  for (const TCarry& carry : MbrCarries)
    values.AddTallied(TPlainDecimal::Value(carry.digits, carry.decimals), MbrCounterLimit);
  MbrCarries.clear();
  MbrCounters = 0;
}
