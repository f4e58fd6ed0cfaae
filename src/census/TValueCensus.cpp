/*
 * Counts values by their bits in a hash table that grows up to a bound; past it, misses spill as
 * single order keys into TKeyBuckets or as counted runs into a list. Sort merges the table and the
 * counted runs into one ascending list by order key, ending in kEndEntry, and sorts the buckets.
 * TCursor then reads that list and the buckets together. Items and Cut size and split that walk
 * into stretches. The order is Add, then Sort, then walks, then Release.
 */
#include "TValueCensus.h"

#include <algorithm>
#include <cassert>

#include "TKeySort.h"

namespace {
const std::size_t kInitialSlots = 1 << 10;
// A table this large that has found fewer than one value in kHitShare again
// grows no more.
const std::size_t kProbeSlots = 1 << 15;
const std::size_t kHitShare = 100;

}  // namespace

// Its key kNoKey sorts after every item and its count is 0, so a cursor parked on it yields
// nothing.
const TValueCensus::TSlot TValueCensus::kEndEntry{kNoKey, 0};

TValueCensus::TValueCensus(std::size_t maxSlots) : MbrTable(std::min(kInitialSlots, maxSlots)), MbrMaxSlots(maxSlots) {}

void TValueCensus::AddToTable(std::uint64_t bits, long count) {
  // Every hit counts toward MbrHits. The miss meter hears of a hit only once the table is at its
  // largest, so it measures only a full table.
  TSlot& slot = MbrTable.Find(bits);
  if (slot.key == bits) {
    ++MbrHits;
    slot.count += count;
    if (MbrTable.Slots() == MbrMaxSlots) MbrMisses.Note(false);
    return;
  }
  if (!MbrTable.HasRoom()) {
    // Values that have not come twice fill the table in vain: it stops growing
    // and passes them on to the spill.
    if (MbrTable.Slots() >= kProbeSlots && MbrHits * kHitShare < MbrTable.Used()) MbrMaxSlots = MbrTable.Slots();
    if (MbrTable.Slots() < MbrMaxSlots) {
      MbrTable.Grow();
      // Growing moves the slots and `slot` no longer points into the table, so the look-up is done
      // again.
      AddToTable(bits, count);
    } else {
      Spill(bits, count);
      MbrMisses.Note(true);
    }
    return;
  }
  MbrTable.Take(slot, TSlot{bits, count});
}

void TValueCensus::Spill(std::uint64_t bits, long count) {
  if (count == 1) {
    // The first single-cell spill bounds the buckets with the values in the table at that moment.
    if (!MbrSpillBounded) BoundSpill();
    MbrSpill.Add(OrderKey(bits));
  } else {
    MbrSpillCounted.push_back(TSlot{OrderKey(bits), count});
  }
}

void TValueCensus::BoundSpill() {
  // The values in the table, the first distinct ones met, sample those to come.
  std::vector<std::uint64_t> sample;
  sample.reserve(MbrTable.Used());
  MbrTable.ForEach([&sample](const TSlot& slot) { sample.push_back(OrderKey(slot.key)); });
  MbrSpill.Bound(std::move(sample), MbrExpectedCells);
  MbrSpillBounded = true;
}

void TValueCensus::Sort(unsigned threads, const TTaskGroup::TStep& step) {
  // Sort may be called again, as the walk does; it only works while Counting.
  if (MbrState != TState::Counting) return;
  // The counted runs already hold order keys and become the list without a copy. A key may appear
  // more than once, and the cursor's Take adds those counts up.
  MbrEntries.swap(MbrSpillCounted);
  MbrEntries.reserve(MbrEntries.size() + MbrTable.Used() + 1);  // and the end
  MbrTable.ForEach([this](const TSlot& slot) { MbrEntries.push_back(TSlot{OrderKey(slot.key), slot.count}); });
  TKeySort::Sort(
      MbrEntries, [](const TSlot& slot) { return slot.key; }, threads);
  // The end entry is appended after the sort so that it stays last.
  MbrEntries.push_back(kEndEntry);
  MbrTable.Release();
  MbrSpill.Sort(threads, step);
  MbrState = TState::Sorted;
}

TZeroCensus TValueCensus::Zeros(const std::vector<const TValueCensus*>& censuses) {
  TZeroCensus zeros;
  for (const TValueCensus* census : censuses) zeros.Merge(census->MbrZeros);
  return zeros;
}

void TValueCensus::Release() {
  MbrState = TState::Consumed;
  MbrEntries.clear();
  MbrEntries.shrink_to_fit();
  MbrSpill.Clear();
  MbrSpillBounded = false;
}

TValueCensus::TCursor::TCursor(const TValueCensus* census, std::uint64_t low) {
  // An absent census keeps the default pointers, so its Key() is kNoKey.
  if (census == nullptr) return;
  assert(census->Sorted());
  const TSlot* const entries = census->MbrEntries.data();
  MbrEntry = std::lower_bound(entries, entries + census->EntryCount(), low,
                              [](const TSlot& slot, std::uint64_t key) { return slot.key < key; });
  MbrBuckets = &census->MbrSpill;
  MbrBucket = MbrBuckets->BucketOf(low);
  const TKeyBuckets::TView bucket = MbrBuckets->Bucket(MbrBucket);
  // An empty bucket leaves MbrSpill on kNoKey, which sends the cursor on to a later bucket.
  if (bucket.size() > 0) MbrSpill = std::lower_bound(bucket.begin(), bucket.end(), low);
  if (*MbrSpill == kNoKey) NextBucket();
}

void TValueCensus::TCursor::NextBucket() {
  if (MbrBuckets == nullptr) return;
  while (*MbrSpill == kNoKey && MbrBucket + 1 < TKeyBuckets::kBuckets) {
    const TKeyBuckets::TView bucket = MbrBuckets->Bucket(++MbrBucket);
    if (bucket.size() > 0) MbrSpill = bucket.data();
  }
}

std::size_t TValueCensus::Items(const std::vector<const TValueCensus*>& censuses, TStretch stretch) {
  const bool zerosIn = Zeros(censuses).Count() > 0 && stretch.MbrLow <= kZeroKey && kZeroKey < stretch.MbrHigh;
  std::size_t items = zerosIn ? 1 : 0;
  const auto keyBelow = [](const TSlot& slot, std::uint64_t key) { return slot.key < key; };
  for (const TValueCensus* census : censuses) {
    assert(census->Sorted() && "walks read sorted censuses");
    const TSlot* const entries = census->MbrEntries.data();
    const TSlot* const end = entries + census->EntryCount();
    // A value held by several censuses counts once for each of them, so the total can exceed the
    // stretch's values.
    items += static_cast<std::size_t>(std::lower_bound(entries, end, stretch.MbrHigh, keyBelow) -
                                      std::lower_bound(entries, end, stretch.MbrLow, keyBelow));
    items += census->MbrSpill.Below(stretch.MbrHigh) - census->MbrSpill.Below(stretch.MbrLow);
  }
  return items;
}

std::vector<TValueCensus::TStretch> TValueCensus::Cut(const std::vector<const TValueCensus*>& censuses,
                                                      std::size_t count) {
  // The largest sorted list of the censuses gives the bounds, at equal steps.
  std::vector<std::uint64_t> keys;
  std::size_t largest = 0;
  for (const TValueCensus* census : censuses) {
    assert(census->Sorted() && "walks read sorted censuses");
    const std::size_t spilled = census->MbrSpill.Size();
    if (spilled > largest) {
      largest = spilled;
      keys.clear();
      // For example, with count 4 and 1000 keys, the bounds are the keys at 250, 500 and 750.
      for (std::size_t i = 1; i < count; ++i) keys.push_back(census->MbrSpill.At(i * largest / count));
    }
    if (census->EntryCount() > largest) {
      largest = census->EntryCount();
      keys.clear();
      for (std::size_t i = 1; i < count; ++i) keys.push_back(census->MbrEntries[i * largest / count].key);
    }
  }
  // The keys come from one ascending list, so any equal keys are adjacent.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::vector<TStretch> stretches;
  std::uint64_t low = 0;
  for (std::uint64_t key : keys) {
    // A first bound of 0 would make an empty stretch, so it is skipped.
    if (key == low) continue;
    stretches.push_back(TStretch(low, key));
    low = key;
  }
  stretches.push_back(TStretch(low, kNoKey));
  return stretches;
}
