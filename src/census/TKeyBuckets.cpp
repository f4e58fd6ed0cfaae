#include "TKeyBuckets.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "TDecimalBlocks.h"
#include "TKeySort.h"
#include "TMachineWords.h"
#include "TTaskGroup.h"

// The two-step search is one of the library's AVX-512 routines: built and run
// where the block reading is (TDecimalBlocks).
#if defined(GRIDTALLY_AVX512_ROUTINES)
#include <immintrin.h>
#endif

namespace {
// Room reserved beyond a bucket's share of the sample, for the keys to come
// falling unevenly.
const double kReserveSlack = 1.25;
const std::size_t kFirstCapacity = 1 << 10;
// The largest step by which a bucket grows at once.
const std::size_t kGrowthStep = 16;
// Room is reserved for at most this many keys in all (16 GB of address space);
// buckets beyond it grow as they need.
const long long kMaxReservedKeys = 1LL << 31;
const std::uint64_t kNoBound = TKeyBuckets::kEndMark;
// A bucket with more than 1/kLargeShare of the keys is too large to share out.
const std::size_t kLargeShare = 8;
const std::align_val_t kLineAlignment{64};

// A function object rather than a function, so that the sort's loops take the key
// inline instead of calling through a pointer for every item.
struct TIdentity {
  std::uint64_t operator()(std::uint64_t key) const { return key; }
};
}  // namespace

void TKeyBuckets::TFree::operator()(std::uint64_t* keys) const { ::operator delete[](keys, kLineAlignment); }

#if defined(GRIDTALLY_AVX512_ROUTINES)
namespace {
#define GRIDTALLY_SEARCH_TARGET __attribute__((target("avx512f,popcnt")))

const std::size_t kLanes = 8;
const __mmask8 kAllLanes = 0xFF;

// How many of the 16 ascending bounds at `bounds` are at most `key`: two
// unsigned compares of 8 lanes and a population count.
GRIDTALLY_SEARCH_TARGET inline unsigned BoundsAtMost(const std::uint64_t* bounds, __m512i key) {
  const unsigned low = _mm512_mask_cmple_epu64_mask(kAllLanes, _mm512_loadu_si512(bounds), key);
  const unsigned high = _mm512_mask_cmple_epu64_mask(kAllLanes, _mm512_loadu_si512(bounds + kLanes), key);
  return static_cast<unsigned>(__builtin_popcount(low | high << kLanes));
}
}  // namespace
#endif

TKeyBuckets::TKeyBuckets() {
  static_assert(kLineBytes == 64, "the line alignment above");
  MbrLowest[0] = 0;
  std::fill(MbrLowest + 1, MbrLowest + kBuckets, kNoBound);
  GroupBounds();
}

void TKeyBuckets::GroupBounds() {
  for (std::size_t g = 0; g < kGroups; ++g) MbrGroupLowest[g] = MbrLowest[g * kGroupBuckets];
}

void TKeyBuckets::Reserve(TBucket& bucket, std::size_t capacity) {
  if (capacity <= bucket.capacity) return;
  capacity = (capacity + kLineKeys - 1) / kLineKeys * kLineKeys;
  // One line more than the capacity holds the end mark.
  if (capacity > ~std::size_t{0} / sizeof(std::uint64_t) - kLineKeys) throw std::bad_alloc();
  std::unique_ptr<std::uint64_t[], TFree> keys(
      static_cast<std::uint64_t*>(::operator new[]((capacity + kLineKeys) * sizeof(std::uint64_t), kLineAlignment)));
  if (bucket.size > 0) std::memcpy(keys.get(), bucket.keys.get(), bucket.size * sizeof(std::uint64_t));
  bucket.keys.swap(keys);
  bucket.capacity = capacity;
}

void TKeyBuckets::Bound(std::vector<std::uint64_t> sample, long long expected) {
  TKeySort::Sort(sample, TIdentity());
  sample.erase(std::unique(sample.begin(), sample.end()), sample.end());
  const std::size_t size = sample.size();
  // Bounds at equal steps through the sample, each above the last; a small sample
  // leaves the last buckets without keys.
  std::size_t used = 1;
  for (std::size_t b = 1; b < kBuckets; ++b) {
    const std::size_t rank = b * size / kBuckets;
    if (rank > 0 && rank < size && sample[rank] > MbrLowest[used - 1]) MbrLowest[used++] = sample[rank];
  }
  std::fill(MbrLowest + used, MbrLowest + kBuckets, kNoBound);
  GroupBounds();
  if (expected <= 0 || size == 0) return;
  expected = std::min(expected, kMaxReservedKeys);
  MbrExpected = static_cast<std::size_t>(expected);
  const double share = static_cast<double>(expected) / static_cast<double>(size) * kReserveSlack;
  for (std::size_t b = 0; b < kBuckets; ++b) {
    const std::uint64_t high = b + 1 < kBuckets ? MbrLowest[b + 1] : kNoBound;
    const auto first = std::lower_bound(sample.begin(), sample.end(), MbrLowest[b]);
    const auto last = std::lower_bound(first, sample.end(), high);
    const double room = std::min(static_cast<double>(last - first) * share, static_cast<double>(expected));
    try {
      Reserve(MbrBuckets[b], static_cast<std::size_t>(room));
    } catch (const std::bad_alloc&) {
      // Refused: the bucket grows as it needs.
    }
  }
}

void TKeyBuckets::Grow(TBucket& bucket) {
  // A bucket that outgrows its share of the sample (values that drift away from
  // it) takes larger steps towards all the keys still expected, so that it is
  // copied, and its memory touched afresh, a few times rather than at every doubling.
  const std::size_t doubled = std::max(2 * bucket.capacity, kFirstCapacity);
  const std::size_t held = Size();
  const std::size_t remaining = MbrExpected > held ? MbrExpected - held : 0;
  const std::size_t wanted = std::max(doubled, std::min(bucket.size + remaining, kGrowthStep * bucket.capacity));
  try {
    Reserve(bucket, wanted);
  } catch (const std::bad_alloc&) {
    Reserve(bucket, doubled);
  }
}

void TKeyBuckets::PutQueued() {
  if (TDecimalBlocks::Available()) return PutQueuedInVectors();
  for (std::size_t i = 0; i < MbrQueued; ++i) Stage(BucketOf(MbrQueue[i]), MbrQueue[i]);
  MbrQueued = 0;
}

#if defined(GRIDTALLY_AVX512_ROUTINES)
// A 16-ary search in two levels (k-ary search; B. Schlegel, R. Gemulla and W.
// Lehner, "k-ary Search on Modern Processors", DaMoN 2009): the group is the last
// whose lowest key is at most the key (the first group's, 0, always is), and the
// bucket the last such in its group. The bounds ascend, so counting those at most
// the key finds it: four compares in place of the eight dependent halvings of
// BucketOf.
GRIDTALLY_SEARCH_TARGET void TKeyBuckets::PutQueuedInVectors() {
  static_assert(2 * kLanes == kGroupBuckets, "a group's bounds fill two vectors");
  for (std::size_t i = 0; i < MbrQueued; ++i) {
    const std::uint64_t key = MbrQueue[i];
    const __m512i wide = _mm512_set1_epi64(static_cast<long long>(key));
    const std::size_t group = BoundsAtMost(MbrGroupLowest, wide) - 1;
    const std::size_t bucket = group * kGroupBuckets + BoundsAtMost(MbrLowest + group * kGroupBuckets, wide) - 1;
    assert(bucket == BucketOf(key));
    Stage(bucket, key);
  }
  MbrQueued = 0;
}
#else
void TKeyBuckets::PutQueuedInVectors() { assert(false && "no vector search in this build"); }
#endif

void TKeyBuckets::WriteLine(std::size_t b) {
  TBucket& bucket = MbrBuckets[b];
  const std::size_t staged = MbrStaged[b];
  if (bucket.size + staged > bucket.capacity) Grow(bucket);
  std::uint64_t* const to = bucket.keys.get() + bucket.size;
  if (staged == kLineKeys) {
    // A whole aligned line: the sizes of a bucket stay whole lines until the end.
    TMachineWords::StreamWords(to, MbrStage[b], kLineKeys);
  } else {
    std::memcpy(to, MbrStage[b], staged * sizeof(std::uint64_t));
  }
  bucket.size += staged;
  MbrStaged[b] = 0;
}

void TKeyBuckets::WriteStaged() {
  PutQueued();
  for (std::size_t b = 0; b < kBuckets; ++b)
    if (MbrStaged[b] > 0) WriteLine(b);
  TMachineWords::StoreFence();  // the streamed lines are in memory before they are read
}

std::size_t TKeyBuckets::Size() const {
  std::size_t size = 0;
  for (std::size_t b = 0; b < kBuckets; ++b) size += MbrBuckets[b].size + MbrStaged[b];
  return size + MbrQueued;
}

void TKeyBuckets::Sort(unsigned threads, const TTaskGroup::TStep& step) {
  WriteStaged();
  std::size_t order[kBuckets];
  for (std::size_t b = 0; b < kBuckets; ++b) order[b] = b;
  std::size_t start = 0;
  if (threads >= 2) {
    // Largest first. A sample unlike the keys (values that drift through the grid)
    // leaves a few buckets with a large share: each of those is sorted on all the
    // threads in turn, and the rest are shared out.
    std::sort(order, order + kBuckets,
              [this](std::size_t x, std::size_t y) { return MbrBuckets[x].size > MbrBuckets[y].size; });
    const std::size_t size = Size();
    for (; start < kBuckets && MbrBuckets[order[start]].size >= TKeySort::kParallelFrom &&
           MbrBuckets[order[start]].size * kLargeShare > size;
         ++start) {
      if (step) step();
      const TBucket& large = MbrBuckets[order[start]];
      TKeySort::Sort(large.keys.get(), large.size, TIdentity(), threads);
    }
  }
  // Each thread sorts its buckets through one scratch array of its own.
  TTaskGroup::Share<TKeySort::TScratch<std::uint64_t>>(
      kBuckets - start, threads,
      [this, &order, start](TKeySort::TScratch<std::uint64_t>& scratch, std::size_t i) {
        const TBucket& bucket = MbrBuckets[order[start + i]];
        TKeySort::Sort(bucket.keys.get(), bucket.size, TIdentity(), scratch);
      },
      step);
  MarkEnds();
}

void TKeyBuckets::MarkEnds() {
  for (TBucket& bucket : MbrBuckets)
    if (bucket.size > 0) bucket.keys[bucket.size] = kEndMark;
}

void TKeyBuckets::Clear() {
  MbrExpected = 0;
  MbrQueued = 0;
  for (std::size_t b = 0; b < kBuckets; ++b) {
    MbrBuckets[b] = TBucket{};
    MbrStaged[b] = 0;
  }
  std::fill(MbrLowest + 1, MbrLowest + kBuckets, kNoBound);
  GroupBounds();
}

std::uint64_t TKeyBuckets::At(std::size_t rank) const {
  for (const TBucket& bucket : MbrBuckets) {
    if (rank < bucket.size) return bucket.keys[rank];
    rank -= bucket.size;
  }
  return kNoBound;
}

std::size_t TKeyBuckets::Below(std::uint64_t key) const {
  std::size_t below = 0;
  for (const TBucket& bucket : MbrBuckets) {
    const std::uint64_t* const keys = bucket.keys.get();
    const std::uint64_t* const end = keys + bucket.size;
    const std::uint64_t* const at = std::lower_bound(keys, end, key);
    below += static_cast<std::size_t>(at - keys);
    if (at != end) break;  // every key of a later bucket is larger
  }
  return below;
}
