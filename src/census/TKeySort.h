#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "TTaskGroup.h"

// Sorts items by a 64-bit key in ascending order: a most-significant-digit radix
// sort, one byte of the key at a time, that permutes each long range in place into
// its buckets and then sorts each bucket by the next byte, starting at the highest
// byte in which its keys differ. A range short enough to stay in the cache is
// sorted by its key bytes from the lowest up through a scratch array of its size,
// skipping the bytes its keys share; a shorter one is spread over about as many
// slots as it has items, by where each key lies between the least and the
// greatest, and each slot's few items are sorted by insertion; the shortest are
// sorted by insertion. A list of that length made of a few ascending runs (sorted
// lists put one after the other) is merged instead, through a scratch array of its
// size. Besides the items it takes memory only for such a range or list, and the
// slots' counts.
// Long lists are sorted on the threads the caller allows: the first bytes are
// sorted here until no bucket holds more than an even share of the items, and then
// every thread takes buckets, largest first (TTaskGroup, which runs them one after
// the other where no thread can be started). Items of equal keys may end in any order. Throws std::bad_alloc; the
// items are then left in some order.
class TKeySort {
 public:
  // Lists this long or longer are shared out when more than one thread is allowed.
  static constexpr std::size_t kParallelFrom = std::size_t{1} << 18;

  // Sorts on at most `threads` threads, the caller's among them.
  template <class T, class Key>
  static void Sort(std::vector<T>& items, Key key, unsigned threads = 1, std::size_t parallelFrom = kParallelFrom) {
    Sort(items.data(), items.size(), key, threads, parallelFrom);
  }

  // The same for items[0, size).
  template <class T, class Key>
  static void Sort(T* items, std::size_t size, Key key, unsigned threads = 1, std::size_t parallelFrom = kParallelFrom);

  // Scratch memory for the sorts of many short lists on one thread: it grows to
  // the longest of them and is never cleared, since every sort writes before it
  // reads. It also holds the counts of the slots that short lists are spread over
  // (on the heap, not on the stack of a thread that may have little).
  template <class T>
  class TScratch {
   public:
    T* Get(std::size_t size) {
      if (size > MbrSize) {
        MbrItems.reset(new T[size]);
        MbrSize = size;
      }
      return MbrItems.get();
    }
    std::uint32_t* Slots() {
      if (!MbrSlots) MbrSlots.reset(new std::uint32_t[kSlotCounts]);
      return MbrSlots.get();
    }

   private:
    std::unique_ptr<T[]> MbrItems;
    std::size_t MbrSize = 0;
    std::unique_ptr<std::uint32_t[]> MbrSlots;
  };

  // Sorts items[0, size) on the caller's thread with the given scratch memory.
  template <class T, class Key>
  static void Sort(T* items, std::size_t size, Key key, TScratch<T>& scratch);

 private:
  static constexpr int kDigitBits = 8;
  static constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
  static constexpr int kFirstShift = 64 - kDigitBits;
  // Ranges this short are sorted byte by byte through a scratch array.
  static constexpr std::size_t kByteSortMax = std::size_t{1} << 18;
  static constexpr int kKeyBytes = 8;
  // Ranges this short are sorted by insertion.
  static constexpr std::size_t kInsertionMax = 32;
  // Ranges this short are spread over about as many slots as they have items.
  static constexpr int kMaxSlotBits = 13;
  static constexpr std::size_t kSpreadSortMax = std::size_t{1} << kMaxSlotBits;
  // A slot with more items than this (keys bunched together) is sorted byte by byte.
  static constexpr std::size_t kCrowdedSlot = 16;
  // Where each slot starts, with the end after the last, and where its next item goes.
  static constexpr std::size_t kSlotCounts = 2 * kSpreadSortMax + 1;
  // Lists of at most kByteSortMax items that are made of at most this many
  // ascending runs (a concatenation of sorted lists) are merged instead.
  static constexpr std::size_t kMaxMergedRuns = 64;

  // A range of items whose keys agree above bit `shift` + kDigitBits.
  struct TRange {
    std::size_t first;
    std::size_t size;
    int shift;
  };

  static unsigned Digit(std::uint64_t key, int shift) { return static_cast<unsigned>(key >> shift) & (kBuckets - 1); }

  // Permutes items[0, size) into the buckets of their digit at `shift` and adds the
  // buckets of more than one item, with the next shift, to `buckets`.
  template <class T, class Key>
  static void Partition(T* items, std::size_t first, std::size_t size, int shift, Key key,
                        std::vector<TRange>& buckets);

  // Sorts items[0, size) by the key bytes from the lowest up to the highest in
  // which their keys differ.
  template <class T, class Key>
  static void ByteSort(T* items, std::size_t size, Key key, TScratch<T>& scratch);

  // Sorts items[0, size) by spreading them over slots of equal key ranges
  // between their least and greatest keys, about as many slots as items, and
  // then sorting each slot's few items by insertion (a crowded slot by ByteSort).
  template <class T, class Key>
  static void SpreadSort(T* items, std::size_t size, Key key, TScratch<T>& scratch);

  // Sorts items[0, size) by merging their ascending runs, in passes that merge
  // them two by two through a scratch array; returns false, having moved
  // nothing, when there are more than kMaxMergedRuns runs.
  template <class T, class Key>
  static bool MergeRuns(T* items, std::size_t size, Key key, TScratch<T>& scratch);

  // Sorts the range completely.
  template <class T, class Key>
  static void SortRange(T* items, TRange range, Key key, TScratch<T>& scratch);

  template <class T, class Key>
  static void InsertionSort(T* items, std::size_t size, Key key);

  // The shift, `shift` or below, of the highest digit in which the keys of
  // items[0, size) differ (0 when they are all equal): the digits above it need
  // no pass.
  template <class T, class Key>
  static int FirstDifferingShift(const T* items, std::size_t size, int shift, Key key);
};

template <class T, class Key>
void TKeySort::Partition(T* items, std::size_t first, std::size_t size, int shift, Key key,
                         std::vector<TRange>& buckets) {
  T* const a = items + first;
  std::size_t counts[kBuckets] = {};
  for (std::size_t i = 0; i < size; ++i) ++counts[Digit(key(a[i]), shift)];
  std::size_t heads[kBuckets];
  std::size_t ends[kBuckets];
  std::size_t offset = 0;
  for (std::size_t b = 0; b < kBuckets; ++b) {
    heads[b] = offset;
    offset += counts[b];
    ends[b] = offset;
  }
  // Each item is moved straight to the next free place of its bucket; the item
  // found there moves on in turn, until one that belongs here comes back.
  for (std::size_t b = 0; b < kBuckets; ++b) {
    while (heads[b] < ends[b]) {
      T item = a[heads[b]];
      unsigned digit = Digit(key(item), shift);
      while (digit != b) {
        std::swap(item, a[heads[digit]++]);
        digit = Digit(key(item), shift);
      }
      a[heads[b]++] = item;
    }
  }
  if (shift == 0) return;
  offset = 0;
  for (std::size_t b = 0; b < kBuckets; ++b) {
    if (counts[b] > 1) buckets.push_back(TRange{first + offset, counts[b], shift - kDigitBits});
    offset += counts[b];
  }
}

template <class T, class Key>
void TKeySort::ByteSort(T* items, std::size_t size, Key key, TScratch<T>& scratch) {
  const std::uint64_t first = key(items[0]);
  std::uint64_t differ = 0;
  for (std::size_t i = 1; i < size; ++i) differ |= key(items[i]) ^ first;
  int bytes = 0;
  for (; differ != 0; differ >>= kDigitBits) ++bytes;
  std::size_t places[kKeyBytes][kBuckets];
  for (int d = 0; d < bytes; ++d) std::fill(places[d], places[d] + kBuckets, std::size_t{0});
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint64_t k = key(items[i]);
    for (int d = 0; d < bytes; ++d) ++places[d][Digit(k, d * kDigitBits)];
  }
  T* from = items;
  T* to = scratch.Get(size);
  for (int d = 0; d < bytes; ++d) {
    const int shift = d * kDigitBits;
    std::size_t* const place = places[d];
    if (place[Digit(first, shift)] == size) continue;  // a byte all keys share
    std::size_t offset = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
      const std::size_t count = place[b];
      place[b] = offset;
      offset += count;
    }
    for (std::size_t i = 0; i < size; ++i) to[place[Digit(key(from[i]), shift)]++] = from[i];
    std::swap(from, to);
  }
  if (from != items) std::copy(from, from + size, items);
}

template <class T, class Key>
void TKeySort::SpreadSort(T* items, std::size_t size, Key key, TScratch<T>& scratch) {
  std::uint64_t least = key(items[0]);
  std::uint64_t greatest = least;
  for (std::size_t i = 1; i < size; ++i) {
    const std::uint64_t k = key(items[i]);
    least = k < least ? k : least;
    greatest = k > greatest ? k : greatest;
  }
  if (least == greatest) return;
  int spanBits = 0;
  for (std::uint64_t span = greatest - least; span != 0; span >>= 1) ++spanBits;
  int slotBits = 0;
  while ((std::size_t{1} << slotBits) < size && slotBits < kMaxSlotBits) ++slotBits;
  slotBits = std::min(slotBits, spanBits);
  const int shift = spanBits - slotBits;
  const std::size_t slots = std::size_t{1} << slotBits;
  // starts[s] is where slot s begins once the counts are summed; starts[slots] the end.
  std::uint32_t* const starts = scratch.Slots();
  std::uint32_t* const next = starts + kSpreadSortMax + 1;
  std::fill(starts, starts + slots + 1, std::uint32_t{0});
  for (std::size_t i = 0; i < size; ++i) ++starts[((key(items[i]) - least) >> shift) + 1];
  std::uint32_t crowded = 0;
  for (std::size_t s = 1; s <= slots; ++s) {
    crowded = starts[s] > crowded ? starts[s] : crowded;
    starts[s] += starts[s - 1];
  }
  T* const spread = scratch.Get(size);
  std::copy(starts, starts + slots, next);
  for (std::size_t i = 0; i < size; ++i) spread[next[(key(items[i]) - least) >> shift]++] = items[i];
  std::copy(spread, spread + size, items);
  // Each item now stands in its slot, so insertion moves it within the slot only.
  if (crowded <= kCrowdedSlot) return InsertionSort(items, size, key);
  for (std::size_t s = 0; s < slots; ++s) {
    const std::size_t count = starts[s + 1] - starts[s];
    if (count > kCrowdedSlot)
      ByteSort(items + starts[s], count, key, scratch);
    else if (count > 1)
      InsertionSort(items + starts[s], count, key);
  }
}

template <class T, class Key>
bool TKeySort::MergeRuns(T* items, std::size_t size, Key key, TScratch<T>& scratch) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 1; i < size; ++i) {
    if (key(items[i]) >= key(items[i - 1])) continue;
    if (starts.size() == kMaxMergedRuns) return false;
    starts.push_back(i);
  }
  if (starts.size() == 1) return true;
  starts.push_back(size);
  T* from = items;
  T* to = scratch.Get(size);
  const auto less = [&key](const T& x, const T& y) { return key(x) < key(y); };
  while (starts.size() > 2) {
    const std::size_t runs = starts.size() - 1;
    std::vector<std::size_t> merged{0};
    std::size_t r = 0;
    for (; r + 1 < runs; r += 2) {
      std::merge(from + starts[r], from + starts[r + 1], from + starts[r + 1], from + starts[r + 2], to + starts[r],
                 less);
      merged.push_back(starts[r + 2]);
    }
    if (r < runs) {
      std::copy(from + starts[r], from + starts[r + 1], to + starts[r]);
      merged.push_back(starts[r + 1]);
    }
    starts.swap(merged);
    std::swap(from, to);
  }
  if (from != items) std::copy(from, from + size, items);
  return true;
}

template <class T, class Key>
void TKeySort::InsertionSort(T* items, std::size_t size, Key key) {
  for (std::size_t i = 1; i < size; ++i) {
    T item = items[i];
    const std::uint64_t k = key(item);
    std::size_t j = i;
    for (; j > 0 && key(items[j - 1]) > k; --j) items[j] = items[j - 1];
    items[j] = item;
  }
}

template <class T, class Key>
void TKeySort::SortRange(T* items, TRange range, Key key, TScratch<T>& scratch) {
  std::vector<TRange> pending{range};
  while (!pending.empty()) {
    const TRange r = pending.back();
    pending.pop_back();
    if (r.size <= kInsertionMax)
      InsertionSort(items + r.first, r.size, key);
    else if (r.size <= kSpreadSortMax)
      SpreadSort(items + r.first, r.size, key, scratch);
    else if (r.size <= kByteSortMax)
      ByteSort(items + r.first, r.size, key, scratch);
    else
      Partition(items, r.first, r.size, FirstDifferingShift(items + r.first, r.size, r.shift, key), key, pending);
  }
}

template <class T, class Key>
int TKeySort::FirstDifferingShift(const T* items, std::size_t size, int shift, Key key) {
  const std::uint64_t first = key(items[0]);
  std::uint64_t differ = 0;
  for (std::size_t i = 1; i < size; ++i) differ |= key(items[i]) ^ first;
  int highest = shift;
  while (highest > 0 && (differ >> highest) == 0) highest -= kDigitBits;
  return highest;
}

template <class T, class Key>
void TKeySort::Sort(T* items, std::size_t size, Key key, unsigned threads, std::size_t parallelFrom) {
  static_assert(std::is_trivially_copyable<T>::value, "items are moved as bytes");
  TScratch<T> scratch;
  if (threads < 2 || size < parallelFrom || size < 2) return Sort(items, size, key, scratch);
  if (size <= kByteSortMax && MergeRuns(items, size, key, scratch)) return;
  T* const a = items;
  const TRange all{0, size, kFirstShift};
  // Split the largest range until the work can be shared.
  std::vector<TRange> ranges{all};
  for (;;) {
    const auto largest = std::max_element(ranges.begin(), ranges.end(),
                                          [](const TRange& x, const TRange& y) { return x.size < y.size; });
    if (largest == ranges.end() || largest->size * threads <= size || largest->size <= kInsertionMax) break;
    const TRange r = *largest;
    ranges.erase(largest);
    Partition(a, r.first, r.size, FirstDifferingShift(a + r.first, r.size, r.shift, key), key, ranges);
  }
  std::sort(ranges.begin(), ranges.end(), [](const TRange& x, const TRange& y) { return x.size > y.size; });
  TTaskGroup::Share<TScratch<T>>(ranges.size(), threads,
                                 [&](TScratch<T>& own, std::size_t i) { SortRange(a, ranges[i], key, own); });
}

template <class T, class Key>
void TKeySort::Sort(T* items, std::size_t size, Key key, TScratch<T>& scratch) {
  static_assert(std::is_trivially_copyable<T>::value, "items are moved as bytes");
  if (size < 2) return;
  if (size <= kByteSortMax && MergeRuns(items, size, key, scratch)) return;
  SortRange(items, TRange{0, size, kFirstShift}, key, scratch);
}
