#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "TTaskGroup.h"

// Keys gathered into buckets of consecutive key ranges, whose bounds are drawn
// from a sample of the keys. Sorting each bucket on its own then sorts them all:
// the keys are split once on their way in, where the sort of one long list would
// pass over all of it several times, and a bucket is short enough to be sorted
// mostly in the cache. Without bounds every key goes to the first bucket.
//
// Keys are staged a cache line per bucket and each full line is written out
// whole, bypassing the cache where the processor allows: a store to one of many
// buckets then neither reads the line it fills nor waits for it.
class TKeyBuckets {
 public:
  static constexpr int kBucketBits = 8;
  static constexpr std::size_t kBuckets = std::size_t{1} << kBucketBits;
  // Keys are below it. Once sorted, it follows the last key of every bucket that
  // holds keys, so that a reader of a bucket needs no count.
  static constexpr std::uint64_t kEndMark = ~std::uint64_t{0};

  // The keys of one bucket.
  class TView {
   public:
    TView(const std::uint64_t* keys, std::size_t size) : MbrKeys(keys), MbrSize(size) {}
    const std::uint64_t* data() const { return MbrKeys; }
    std::size_t size() const { return MbrSize; }
    const std::uint64_t* begin() const { return MbrKeys; }
    const std::uint64_t* end() const { return MbrKeys + MbrSize; }

   private:
    const std::uint64_t* MbrKeys;
    std::size_t MbrSize;
  };

  TKeyBuckets();

  // Sets the bounds from a sample of the keys to come, in any order; may only be
  // called while no key is held. `expected` keys are said to be coming: room for
  // them is reserved in each bucket by its share of the sample (address space
  // only, up to a bound, and not at all when refused).
  void Bound(std::vector<std::uint64_t> sample, long long expected);

  // Keys wait in a short queue and are put in their buckets a queue at a time:
  // the search of one key's bucket then overlaps with the next ones', where a key
  // put away at once would make its caller wait for the whole search.
  void Add(std::uint64_t key) {
    MbrQueue[MbrQueued] = key;
    if (++MbrQueued == kQueueKeys) PutQueued();
  }

  std::size_t Size() const;

  // Sorts every bucket on at most `threads` threads, the caller's among them,
  // calling `step` (when given) before each bucket the caller's thread takes. A
  // throw from it ends the sort, with the keys in some order, once every thread
  // has ended its bucket, and is passed on. No key may be added after.
  void Sort(unsigned threads, const TTaskGroup::TStep& step = nullptr);

  // Frees everything and forgets the bounds.
  void Clear();

  // The keys of a bucket, sorted and followed by kEndMark once Sort is done;
  // every key of a later bucket is larger.
  TView Bucket(std::size_t bucket) const { return TView(MbrBuckets[bucket].keys.get(), MbrBuckets[bucket].size); }

  // The bucket that holds `key` if any does: the last whose lowest key is at
  // most the key, found by halving without a branch. Each step waits for the
  // last, but the queue's keys are searched side by side. Where the library's
  // AVX-512 routines run (TDecimalBlocks::Available), the queue is searched in
  // two steps instead (PutQueued).
  std::size_t BucketOf(std::uint64_t key) const {
    std::size_t bucket = 0;
    for (std::size_t step = kBuckets / 2; step > 0; step /= 2)
      bucket += step & (std::size_t{0} - static_cast<std::size_t>(key >= MbrLowest[bucket + step]));
    return bucket;
  }

  // The key of the given rank in the sorted whole.
  std::uint64_t At(std::size_t rank) const;
  // The number of keys below `key` in the sorted whole.
  std::size_t Below(std::uint64_t key) const;

 private:
  static constexpr std::size_t kLineBytes = 64;
  static constexpr std::size_t kLineKeys = kLineBytes / sizeof(std::uint64_t);

  struct TFree {
    void operator()(std::uint64_t* keys) const;
  };
  // Keys in a block aligned to a line, so that whole lines are written.
  struct TBucket {
    std::unique_ptr<std::uint64_t[], TFree> keys;
    std::size_t size = 0;
    std::size_t capacity = 0;
  };

  static constexpr std::size_t kQueueKeys = 64;

  // The buckets in groups of kGroupBuckets: the two-step search compares a key
  // with the lowest key of every group, then with every bound of its group, each
  // time kGroupBuckets bounds in two 8-lane vectors.
  static constexpr int kGroupBits = kBucketBits / 2;
  static constexpr std::size_t kGroupBuckets = std::size_t{1} << kGroupBits;
  static constexpr std::size_t kGroups = kBuckets / kGroupBuckets;
  static_assert(kGroups == kGroupBuckets, "both steps compare as many bounds");

  // Puts every queued key in its bucket's line.
  void PutQueued();
  // The same by the two-step search; only where TDecimalBlocks::Available().
  void PutQueuedInVectors();
  // Puts a key in the line of bucket `b`, and writes the line out once full.
  void Stage(std::size_t b, std::uint64_t key) {
    MbrStage[b][MbrStaged[b]] = key;
    if (++MbrStaged[b] == kLineKeys) WriteLine(b);
  }
  // Copies the lowest key of each group out of MbrLowest.
  void GroupBounds();
  // Makes room for `capacity` keys in the bucket, and for the end mark after them.
  static void Reserve(TBucket& bucket, std::size_t capacity);
  // Makes room for more keys in a full bucket.
  void Grow(TBucket& bucket);
  // Appends the staged keys of the bucket.
  void WriteLine(std::size_t bucket);
  // Appends what is staged in every bucket and completes the writes.
  void WriteStaged();
  // Puts the end mark after the keys of every bucket that holds any.
  void MarkEnds();

  // The lowest key of each bucket, ascending; the first is 0, unused ones ~0.
  alignas(kLineBytes) std::uint64_t MbrLowest[kBuckets];
  // MbrLowest[g * kGroupBuckets] for each group g.
  alignas(kLineBytes) std::uint64_t MbrGroupLowest[kGroups];
  alignas(kLineBytes) std::uint64_t MbrStage[kBuckets][kLineKeys];
  std::uint8_t MbrStaged[kBuckets] = {};
  std::uint64_t MbrQueue[kQueueKeys];
  std::size_t MbrQueued = 0;
  // The keys said to be coming in all.
  std::size_t MbrExpected = 0;
  TBucket MbrBuckets[kBuckets];
};
