#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

// The one hash of the census's tables: Stafford's mix 13 (D. Stafford, "Better Bit
// Mixing - Improving on MurmurHash3's 64-bit Finalizer", 2011), which is also the
// finaliser of splitmix64 (Steele, Lea and Flood, OOPSLA 2014). It has the form of
// MurmurHash3's fmix64, xor-shift and multiply twice and a last xor-shift; the
// shifts 30, 27, 31 and the two odd multipliers are those that Stafford's search
// over that form found with the least avalanche bias, not derived otherwise. Every
// bit of the word reaches every bit of the hash, so the low bits that index a table
// depend on the whole key: a double's bits differ mostly in their high bits.
class TCountHash {
 public:
  static std::uint64_t Mix13(std::uint64_t word) {
    word ^= word >> 30;
    word *= 0xBF58476D1CE4E5B9ull;
    word ^= word >> 27;
    word *= 0x94D049BB133111EBull;
    word ^= word >> 31;
    return word;
  }
};

// The open-addressing table that counts for every census: the probing, the growth
// and the empty marker written once, the slot supplied by its user.
//
// Layout: a power-of-two array of slots, at most half of them filled, so that a
// look-up ends at the key or at an empty slot after few steps. A key's home is
// Mix13 of its word (TSlot::Word) masked to the table's size; collisions probe
// linearly, the next slot and on, wrapping at the end: the slots probed share
// cache lines. A slot whose key equals the value-initialised TKey is empty, and
// that key is never looked up (zeros and empty texts are counted elsewhere).
// Keys are never removed.
//
// A last-hit cache remembers the slot of the key found or taken last: grids repeat
// a value in runs of neighbouring cells, and a run then costs one compare a cell.
//
// TSlot holds `key` of type TSlot::TKey (with ==) and whatever the census counts
// beside it; TSlot::Word(key) folds the key into the one 64-bit word hashed.
// The census decides when the table grows and when it stops growing.
template <class TSlot>
class TCountTable {
 public:
  using TKey = typename TSlot::TKey;

  // `slots` is a power of two.
  explicit TCountTable(std::size_t slots) : MbrSlots(slots, TSlot{}) { assert(IsPowerOfTwo(slots)); }
  // The cache points into the table itself.
  TCountTable(const TCountTable&) = delete;
  TCountTable& operator=(const TCountTable&) = delete;

  // The slot of the last key found or taken when it holds `key`, or null.
  TSlot* LastHit(const TKey& key) {
    assert(!(key == TKey{}));
    return MbrLast->key == key ? MbrLast : nullptr;
  }

  // The slot that holds `key`, or the empty slot where it would be taken.
  TSlot& Find(const TKey& key) {
    assert(!MbrSlots.empty() && "nothing is looked up in a released table");
    assert(!(key == TKey{}));
    const std::size_t mask = MbrSlots.size() - 1;
    for (std::size_t i = Home(key, mask);; i = (i + 1) & mask) {
      TSlot& slot = MbrSlots[i];
      if (slot.key == key) {
        MbrLast = &slot;
        return slot;
      }
      if (slot.key == TKey{}) return slot;
    }
  }

  // Whether one more key leaves the table at most half full.
  bool HasRoom() const { return 2 * (MbrUsed + 1) <= MbrSlots.size(); }

  // Fills `empty`, the slot that Find gave for `filled.key`, when HasRoom().
  void Take(TSlot& empty, const TSlot& filled) {
    assert(empty.key == TKey{} && HasRoom());
    empty = filled;
    ++MbrUsed;
    MbrLast = &empty;
  }

  // Doubles the number of slots; slots found before are no longer valid.
  void Grow() {
    std::vector<TSlot> old(MbrSlots.size() * 2, TSlot{});
    old.swap(MbrSlots);
    const std::size_t mask = MbrSlots.size() - 1;
    for (const TSlot& slot : old) {
      if (slot.key == TKey{}) continue;
      std::size_t i = Home(slot.key, mask);
      while (!(MbrSlots[i].key == TKey{})) i = (i + 1) & mask;
      MbrSlots[i] = slot;
    }
    MbrLast = &MbrNoSlot;
  }

  std::size_t Slots() const { return MbrSlots.size(); }
  std::size_t Used() const { return MbrUsed; }

  // Calls visit(slot) for every filled slot, in the table's order.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const TSlot& slot : MbrSlots)
      if (!(slot.key == TKey{})) visit(slot);
  }

  // Frees the slots; nothing may be looked up after.
  void Release() {
    MbrSlots.clear();
    MbrSlots.shrink_to_fit();
    MbrUsed = 0;
    MbrLast = &MbrNoSlot;
  }

 private:
  static bool IsPowerOfTwo(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }
  static std::size_t Home(const TKey& key, std::size_t mask) {
    return static_cast<std::size_t>(TCountHash::Mix13(TSlot::Word(key))) & mask;
  }

  std::vector<TSlot> MbrSlots;
  std::size_t MbrUsed = 0;
  // An empty slot for the cache to name when it names none: its key is never
  // looked up.
  TSlot MbrNoSlot{};
  TSlot* MbrLast = &MbrNoSlot;
};
