#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "TCellPlace.h"
#include "TCountTable.h"
#include "TKeyBuckets.h"
#include "TMissMeter.h"
#include "TZeroCensus.h"

// Counts cell values and hands them out in ascending order of value. Values are
// kept in a hash table of bounded size; once it is full, new values are spilled
// into buckets bounded by a sample of the table's values (TKeyBuckets), sorted at
// the end, so a grid of few distinct values costs a fixed amount of memory and a
// grid of all-distinct values about 8 bytes a cell.
//
// 0 and -0 are one value, counted by a TZeroCensus: the callers say where each
// cell stands. NaN has no place in the order and is left out; NaNCount() tells
// how many were.
class TValueCensus {
 public:
  // The table's largest size in slots, a power of two: 2 MB, 65536 values, which
  // stays in the caches and costs all-distinct grids little on the way to the spill.
  static constexpr std::size_t kMaxSlots = std::size_t{1} << 17;

  // `maxSlots` (a power of two) bounds the table; values beyond half of it are spilled.
  explicit TValueCensus(std::size_t maxSlots = kMaxSlots);

  // A census is Counting until Sort; then Sorted, when the walks may read it; a
  // whole walk (ForEachAscending) leaves it Consumed, empty. Debug builds assert
  // that order.
  enum class TState { Counting, Sorted, Consumed };
  bool Counting() const { return MbrState == TState::Counting; }
  bool Sorted() const { return MbrState == TState::Sorted; }

  // Counts one cell.
  void Add(double value, TCellPlace place) { Add(value, 1, place); }
  // Counts `count` cells of one value; `first` is the place of the first of them
  // in the column-major order, which matters only for zeros.
  void Add(double value, long count, TCellPlace first) {
    assert(Counting() && "nothing is added to a sorted census");
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits << 1) == 0) {
      MbrZeros.Add(bits != 0, count, first);
    } else if (TSlot* last = MbrTable.LastHit(bits)) {
      last->count += count;
    } else if (value != value) {
      MbrNaNCount += count;
    } else if (MbrMisses.Bypass()) {
      Spill(bits, count);
    } else {
      AddToTable(bits, count);
    }
  }

  // Counts `count` cells of one value, neither a zero nor NaN, that the caller
  // has tallied itself (as the census of decimals does): it is set aside for the
  // sort without a look-up. A value may come more than once; the walk adds up
  // its counts.
  void AddTallied(double value, long count) {
    assert(Counting() && "nothing is added to a sorted census");
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    MbrSpillCounted.push_back(TSlot{OrderKey(bits), count});
  }

  long NaNCount() const { return MbrNaNCount; }

  // Says how many cells at most are still to come. Once values spill, room for
  // about that many is reserved at once (address space only: pages are taken as
  // they fill), so the spilled keys are not copied as they grow; when that much
  // address space is refused, they grow as they need.
  void ExpectCells(long long cells) { MbrExpectedCells = cells; }

  // Sorts what was counted for the walk, a long list on at most `threads`
  // threads, the caller's among them. Called by the walk when not done before; a
  // census counted on a thread of its own may be sorted there. Nothing may be
  // added after. `step`, when given, is called on the caller's thread between
  // pieces of the sort, each a small share of it: a throw from it stops the sort
  // and is passed on, and the census may then only be destroyed.
  void Sort(unsigned threads = 1, const TTaskGroup::TStep& step = nullptr);

  // Calls visit(value, count) for every distinct value, in ascending order.
  // Consumes the census.
  template <class Visit>
  void ForEachAscending(Visit&& visit) {
    ForEachAscending({this}, visit);
  }

  // The same for the cells counted by several censuses together (the parts of one
  // grid, whose zeros were placed in the same grid): each value once, with the sum
  // of its counts. Consumes them all.
  template <class Visit>
  static void ForEachAscending(const std::vector<TValueCensus*>& censuses, Visit&& visit);

  // A stretch of the ascending walk of sorted censuses: stretches can be walked
  // one by one, on different threads at once.
  class TStretch {
   public:
    TStretch() = default;

   private:
    friend class TValueCensus;
    TStretch(std::uint64_t low, std::uint64_t high) : MbrLow(low), MbrHigh(high) {}
    std::uint64_t MbrLow = 0;  // order keys [low, high)
    std::uint64_t MbrHigh = kNoKey;
  };

  // The number of values and counted runs held, about the lines of the walk.
  std::size_t Items() const {
    assert(Sorted());
    return EntryCount() + MbrSpill.Size();
  }

  // At least the number of values of one stretch of the walk of sorted censuses,
  // and about it: what Items() counts in the stretch, and the zeros.
  static std::size_t Items(const std::vector<const TValueCensus*>& censuses, TStretch stretch);

  // Cuts the walk of sorted censuses into at most `count` consecutive stretches
  // of about equal numbers of items.
  static std::vector<TStretch> Cut(const std::vector<const TValueCensus*>& censuses, std::size_t count);

  // Calls visit(value, count) for the values of one stretch, ascending, as
  // ForEachAscending does for all. The censuses must be sorted; none is changed.
  template <class Visit>
  static void WalkStretch(const std::vector<const TValueCensus*>& censuses, TStretch stretch, Visit&& visit);

 private:
  // A value and its count: in the table by the value's bits (0, which zeros
  // alone have, marks an empty slot: zeros never enter it), in the lists by its
  // order key.
  struct TSlot {
    using TKey = std::uint64_t;
    static std::uint64_t Word(TKey key) { return key; }
    TKey key;
    long count;
  };

  // Beyond every key: NaN, the only value it could stand for, is never counted.
  static constexpr std::uint64_t kNoKey = TKeyBuckets::kEndMark;
  // The order key of +0; -0 and +0, one value, stand between the negative keys
  // (below) and the positive ones (above).
  static constexpr std::uint64_t kZeroKey = std::uint64_t{1} << 63;

  // Reads one census's sorted entries and spilled keys together, in ascending
  // order. Both lists end in kNoKey, which no item has, so the cursor compares
  // keys alone.
  class TCursor {
   public:
    // Starts at the first item of `low` or above.
    TCursor(const TValueCensus* census, std::uint64_t low);
    // The smallest key not yet taken, or kNoKey.
    std::uint64_t Key() const {
      const std::uint64_t entry = MbrEntry->key;
      const std::uint64_t spilled = *MbrSpill;
      return entry < spilled ? entry : spilled;
    }
    // Takes every item of `key` (not kNoKey) and returns their count. Whether a
    // list holds the key is as likely as not when several censuses are merged, so
    // the first item of each is taken without a branch (a conditional move and an
    // add of 0 or 1); a further one is rare and its loop all but always exits at once.
    long Take(std::uint64_t key) {
      const bool entry = MbrEntry->key == key;
      long count = entry ? MbrEntry->count : 0;
      MbrEntry += entry;
      for (; MbrEntry->key == key; ++MbrEntry) count += MbrEntry->count;
      // The keys equal to one are all in one bucket.
      const bool spilled = *MbrSpill == key;
      count += spilled;
      MbrSpill += spilled;
      for (; *MbrSpill == key; ++MbrSpill) ++count;
      if (*MbrSpill == kNoKey) NextBucket();
      return count;
    }

   private:
    // Moves on to the next bucket that holds keys, if the current one is done.
    void NextBucket();

    const TKeyBuckets* MbrBuckets = nullptr;
    std::size_t MbrBucket = 0;
    const TSlot* MbrEntry = &kEndEntry;
    const std::uint64_t* MbrSpill = &kNoKey;
  };

  // What the entries of a census end in once sorted, and what a cursor reads for
  // a census that is absent.
  static const TSlot kEndEntry;

  // The entries before their end.
  std::size_t EntryCount() const { return MbrEntries.empty() ? 0 : MbrEntries.size() - 1; }

  // The zeros of all the censuses.
  static TZeroCensus Zeros(const std::vector<const TValueCensus*>& censuses);
  void Release();

  void AddToTable(std::uint64_t bits, long count);
  void Spill(std::uint64_t bits, long count);
  void BoundSpill();

  static std::uint64_t OrderKey(std::uint64_t bits) {
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
  }
  static double FromOrderKey(std::uint64_t key) {
    const std::uint64_t bits = (key >> 63) != 0 ? key & ~(std::uint64_t{1} << 63) : ~key;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  TCountTable<TSlot> MbrTable;
  std::size_t MbrMaxSlots;
  std::size_t MbrHits = 0;  // look-ups that found their value in the table
  long long MbrExpectedCells = 0;
  // Order keys of single cells that found the table full, in buckets bounded by a
  // sample of the table's values once it is full.
  TKeyBuckets MbrSpill;
  bool MbrSpillBounded = false;
  std::vector<TSlot> MbrSpillCounted;  // the same for counts of several cells, by order key
  // Once the table is full, values that miss it are spilled; when most do, the
  // next ones are spilled without a look at the table (the walk merges both).
  TMissMeter MbrMisses;
  // After Sort: every counted value but zero, by order key, ascending, and then
  // kEndEntry.
  std::vector<TSlot> MbrEntries;
  TState MbrState = TState::Counting;

  TZeroCensus MbrZeros;
  long MbrNaNCount = 0;
};

template <class Visit>
void TValueCensus::ForEachAscending(const std::vector<TValueCensus*>& censuses, Visit&& visit) {
  for (TValueCensus* census : censuses) {
    assert(census->MbrState != TState::Consumed && "a census is walked whole once");
    census->Sort();
  }
  WalkStretch(std::vector<const TValueCensus*>(censuses.begin(), censuses.end()), TStretch(), visit);
  for (TValueCensus* census : censuses) census->Release();
}

template <class Visit>
void TValueCensus::WalkStretch(const std::vector<const TValueCensus*>& censuses, TStretch stretch, Visit&& visit) {
  const TZeroCensus zeros = Zeros(censuses);
  bool zerosDue = zeros.Count() > 0 && stretch.MbrLow <= kZeroKey && kZeroKey < stretch.MbrHigh;
  std::vector<TCursor> cursors;
  cursors.reserve(censuses.size());
  for (const TValueCensus* census : censuses) {
    assert(census->Sorted() && "walks read sorted censuses");
    cursors.emplace_back(census, stretch.MbrLow);
  }
  for (;;) {
    std::uint64_t key = kNoKey;
    for (const TCursor& cursor : cursors) {
      const std::uint64_t k = cursor.Key();
      key = k < key ? k : key;
    }
    if (key >= stretch.MbrHigh) key = kNoKey;
    if (zerosDue && key > kZeroKey) {
      visit(zeros.Form(), zeros.Count());
      zerosDue = false;
    }
    if (key == kNoKey) break;
    long count = 0;
    for (TCursor& cursor : cursors) count += cursor.Take(key);
    visit(FromOrderKey(key), count);
  }
}
