#include "TTokenCensus.h"

#include <cassert>
#include <cstring>

#include "TCellRule.h"
#include "TDecimalCensus.h"
#include "TDecimalParser.h"
#include "TValueCensus.h"

namespace {
// Half of these may fill; 32768 slots of 40 bytes stay in the second-level cache.
const std::size_t kMaxSlots = 1 << 15;
// The table starts small and doubles as it fills: most grids need few texts, and a
// small grid would otherwise pay for clearing the whole table.
const std::size_t kInitialSlots = 1 << 9;
}  // namespace

TTokenCensus::TTokenCensus(TValueCensus& values, TDecimalCensus& decimals, const TCellRule& rule)
    : MbrValues(values), MbrDecimals(decimals), MbrRule(rule), MbrTable(kInitialSlots) {}

bool TTokenCensus::Full() const { return MbrTable.Slots() == kMaxSlots && !MbrTable.HasRoom(); }

void TTokenCensus::AddShort(const char* text, std::size_t length, TCellPlace place) {
  if (MbrDecimals.Add(text, length)) return;
  if (MbrMisses.Bypass()) return CountByValue(text, length, place);
  assert(length > 0);
  unsigned char bytes[kMaxShortToken] = {};
  std::memcpy(bytes, text, length);
  TText key;
  std::memcpy(&key.low, bytes, sizeof key.low);
  std::memcpy(&key.high, bytes + sizeof key.low, sizeof key.high);
  key.length = static_cast<std::uint32_t>(length);
  TEntry* e = MbrTable.LastHit(key);
  if (e == nullptr) {
    e = &MbrTable.Find(key);
    const bool found = e->key == key;
    if (Full()) MbrMisses.Note(!found);
    if (!found) {
      if (Full()) return CountByValue(text, length, place);
      const double value = MbrRule.Parse(text, length, place);
      const bool zero = value == 0;
      if (!MbrTable.HasRoom()) {
        MbrTable.Grow();
        e = &MbrTable.Find(key);
      }
      MbrTable.Take(*e, TEntry{key, zero, value, zero ? 0 : 1});
      if (zero) MbrValues.Add(value, place);
      return;
    }
  }
  if (e->zero) return MbrValues.Add(e->value, place);
  ++e->count;
}

void TTokenCensus::CountByValue(const char* text, std::size_t length, TCellPlace place) {
  // Every rule reads a decimal as ParseDecimal does, so the rule is asked only
  // about the other texts.
  double value;
  if (!TDecimalParser::Parse(text, length, value)) value = MbrRule.Parse(text, length, place);
  MbrValues.Add(value, place);
}

void TTokenCensus::Finish() {
  MbrTable.ForEach([this](const TEntry& e) {
    if (!e.zero) MbrValues.Add(e.value, e.count, TCellPlace{});
  });
  MbrTable.Release();
}
