#include "TTokenCensus.h"

#include <cstring>

#include "TCellRule.h"
#include "TNumberText.h"
#include "TValueCensus.h"

namespace {
// Half of these may fill; 32768 slots of 40 bytes stay in the second-level cache.
const std::size_t kSlots = 1 << 15;
const std::size_t kMaxUsed = kSlots / 2;
// The table starts small and doubles as it fills: most grids need few texts, and a
// small grid would otherwise pay for clearing the whole table.
const std::size_t kInitialSlots = 1 << 9;

std::size_t HashText(std::uint64_t low, std::uint64_t high, std::uint32_t length) {
  std::uint64_t h = (low ^ (high * 0x9E3779B97F4A7C15ull) ^ length) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<std::size_t>(h >> 40);
}
}  // namespace

TTokenCensus::TTokenCensus(TValueCensus& values, const TCellRule& rule)
    : MbrValues(values), MbrRule(rule), MbrSlots(kInitialSlots, TEntry{}) {}

TTokenCensus::TEntry* TTokenCensus::Find(std::uint64_t low, std::uint64_t high, std::uint32_t length,
                                         std::size_t hash) {
  const std::size_t mask = MbrSlots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    TEntry& e = MbrSlots[i];
    if (e.length == 0 || (e.low == low && e.high == high && e.length == length)) return &e;
  }
}

void TTokenCensus::AddShort(const char* text, std::size_t length, TCellPlace place) {
  if (MbrDecimals.Add(text, length)) return;
  if (MbrMisses.Bypass()) return CountByValue(text, length, place);
  unsigned char bytes[kMaxShortToken] = {};
  std::memcpy(bytes, text, length);
  std::uint64_t low;
  std::uint64_t high;
  std::memcpy(&low, bytes, sizeof low);
  std::memcpy(&high, bytes + sizeof low, sizeof high);
  const auto size = static_cast<std::uint32_t>(length);
  TEntry* e = Find(low, high, size, HashText(low, high, size));
  if (e->length != 0) {
    if (MbrUsed == kMaxUsed) MbrMisses.Note(false);
    if (e->zero) return MbrValues.Add(e->value, place);
    ++e->count;
    return;
  }
  if (MbrUsed == kMaxUsed) {
    MbrMisses.Note(true);
    return CountByValue(text, length, place);
  }
  const double value = MbrRule.Parse(text, length, place);
  const bool zero = value == 0;
  if (2 * (MbrUsed + 1) > MbrSlots.size()) {
    Grow();
    e = Find(low, high, size, HashText(low, high, size));
  }
  *e = TEntry{low, high, size, zero, value, zero ? 0 : 1};
  ++MbrUsed;
  if (zero) MbrValues.Add(value, place);
}

void TTokenCensus::Grow() {
  std::vector<TEntry> old(MbrSlots.size() * 2, TEntry{});
  old.swap(MbrSlots);
  for (const TEntry& e : old)
    if (e.length != 0) *Find(e.low, e.high, e.length, HashText(e.low, e.high, e.length)) = e;
}

void TTokenCensus::CountByValue(const char* text, std::size_t length, TCellPlace place) {
  // Every rule reads a decimal as ParseDecimal does, so the rule is asked only
  // about the other texts.
  double value;
  if (!TNumberText::ParseDecimal(text, length, value)) value = MbrRule.Parse(text, length, place);
  MbrValues.Add(value, place);
}

void TTokenCensus::Finish() {
  MbrDecimals.Finish(MbrValues);
  for (const TEntry& e : MbrSlots)
    if (e.length != 0 && !e.zero) MbrValues.Add(e.value, e.count, TCellPlace{});
  MbrSlots.clear();
  MbrSlots.shrink_to_fit();
  MbrUsed = 0;
}
