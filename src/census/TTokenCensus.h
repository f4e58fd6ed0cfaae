#pragma once

#include <cstddef>
#include <cstdint>

#include "TCellPlace.h"
#include "TCountTable.h"
#include "TMissMeter.h"

class TCellRule;
class TDecimalCensus;
class TValueCensus;

// Counts cell tokens by their text before their values. Plain decimals go to the
// TDecimalCensus, which counts them by their digits. Otherwise a grid of few
// distinct values repeats a few short texts, and each text is read as a number by
// the rule once, when it is first met, so a malformed token is still reported at
// its first place. The cells of a text that reads as zero go on to the value
// census one by one, since their places decide which zero names the line.
// Texts that do not fit the table, long or new once it is full, are read at once
// and counted by value; when most texts miss the full table, the next ones are
// counted by value without a look at it. Finish hands the texts' counts to the
// value census; the decimals are their owner's to finish.
class TTokenCensus {
 public:
  // Texts up to this length are counted by text.
  static constexpr std::size_t kMaxShortToken = 16;

  TTokenCensus(TValueCensus& values, TDecimalCensus& decimals, const TCellRule& rule);

  void Add(const char* text, std::size_t length, TCellPlace place) {
    // A long token (a 17-digit value) goes straight on, without the setting up
    // that the table's look-up needs.
    if (length > kMaxShortToken) return CountByValue(text, length, place);
    AddShort(text, length, place);
  }
  void Finish();

 private:
  // The bytes of a text of up to kMaxShortToken, padded with zeros, and its length.
  struct TText {
    std::uint64_t low;
    std::uint64_t high;
    std::uint32_t length;  // 0 for the empty slot's key: no token is empty
    bool operator==(const TText& other) const {
      return low == other.low && high == other.high && length == other.length;
    }
  };
  struct TEntry {
    using TKey = TText;
    // The second word and the length mixed, then folded into the first.
    static std::uint64_t Word(const TText& text) { return text.low ^ TCountHash::Mix13(text.high ^ text.length); }
    TText key;
    bool zero;
    double value;
    long count;  // 0 for a zero: its cells are counted by value
  };

  bool Full() const;
  void AddShort(const char* text, std::size_t length, TCellPlace place);
  void CountByValue(const char* text, std::size_t length, TCellPlace place);

  TValueCensus& MbrValues;
  TDecimalCensus& MbrDecimals;
  const TCellRule& MbrRule;
  TCountTable<TEntry> MbrTable;
  TMissMeter MbrMisses;
};
