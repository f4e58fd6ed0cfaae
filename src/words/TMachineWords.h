#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "TLexicalRules.h"

// GRIDTALLY_PORTABLE_WORDS (the CMake option of that name) keeps the x86 twin out
// of the build, so that the portable twin runs, and is tested, on any machine.
#if defined(__SSE2__) && defined(__x86_64__) && !defined(GRIDTALLY_PORTABLE_WORDS)
#include <emmintrin.h>  // SSE2: byte compares, masks and streaming stores
#define GRIDTALLY_X86_WORDS 1
#endif

// Where the first byte in memory is the lowest byte of a word, eight bytes are
// looked at as one 64-bit word.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define GRIDTALLY_LITTLE_ENDIAN_WORDS 1
#endif

// The few machine operations the reader and the census are written in. The
// algorithms speak of these names only; each answers the same question at three
// speeds, one built on the other, and TMachineWords is the fastest the machine
// allows:
// - TByteWords, one byte at a time in plain C++: the reference the tests hold the
//   others to.
// - TPortableWords, the portable twin: plain C++ on 64-bit words (SWAR, SIMD within
//   a register), and the compiler's builtins for the bit scans. Where a routine
//   depends on the order of the bytes in a word it is written for little-endian
//   machines; on the others it is TByteWords' loop.
// - TX86Words, the x86 twin: what sixteen bytes at a time in SSE2 registers do
//   better, and the streaming stores. The rest it takes from TPortableWords.
// The twins give the same results, and the tests hold each to TByteWords.
struct TByteWords {
  // Bytes looked at by SpaceMask.
  static constexpr std::size_t kBlock = 16;
  // A word of eight '0' characters.
  static constexpr std::uint64_t kZeroCharacters = 0x3030303030303030u;

  // White space as every reader defines it; the word and vector routines below
  // compute the same set, ' ' and '\t' to '\r', a block at a time.
  static bool IsSpace(unsigned char c) { return TLexicalRules::IsSpace(c); }

  // Bit i set when byte i of the kBlock bytes at `p` is white space (a blank, or
  // '\t' to '\r').
  static unsigned SpaceMask(const char* p) {
    unsigned mask = 0;
    for (std::size_t i = 0; i < kBlock; ++i)
      mask |= static_cast<unsigned>(IsSpace(static_cast<unsigned char>(p[i]))) << i;
    return mask;
  }

  // Bit i set when byte i of the kBlock bytes at `p` is `byte`.
  static unsigned EqualMask(const char* p, char byte) {
    unsigned mask = 0;
    for (std::size_t i = 0; i < kBlock; ++i) mask |= static_cast<unsigned>(p[i] == byte) << i;
    return mask;
  }

  // The tokens that start in the `blocks` blocks of kBlock bytes at `p`: a token
  // starts at each byte that is no white space and follows white space, or
  // follows the byte before `p` when `space` is 1. Sets `space` to whether the
  // last byte is white space.
  static std::size_t CountTokenStarts(const char* p, std::size_t blocks, unsigned& space) {
    assert(space <= 1);
    std::size_t count = 0;
    for (std::size_t i = 0; i < blocks * kBlock; ++i) {
      const unsigned next = IsSpace(static_cast<unsigned char>(p[i])) ? 1 : 0;
      count += space & (next ^ 1u);
      space = next;
    }
    return count;
  }

  static int CountOnes(unsigned bits) {
    int count = 0;
    for (; bits != 0; bits &= bits - 1) ++count;
    return count;
  }

  // The index of the lowest bit set; `bits` must not be 0.
  static int LowestOne(std::uint64_t bits) {
    assert(bits != 0);
    int index = 0;
    for (; (bits & 1u) == 0; bits >>= 1) ++index;
    return index;
  }

  // Copies `count` words to memory that will not be read again soon. Stores may
  // be left pending until StoreFence.
  static void StreamWords(std::uint64_t* to, const std::uint64_t* from, std::size_t count) {
    std::memcpy(to, from, count * sizeof(std::uint64_t));
  }
  // The same for values, which may start anywhere a double may; the two blocks
  // must not overlap.
  static void StreamDoubles(double* to, const double* from, std::size_t count) {
    std::memcpy(to, from, count * sizeof(double));
  }
  // Completes the pending stores of StreamWords and StreamDoubles before anything
  // is read.
  static void StoreFence() {}

  // Asks for the line holding `p` ahead of a write to it.
  static void PrefetchForWrite(const void*) {}

  // Whether the 8 bytes at `p` are all decimal digits; if so, sets `value` to
  // the number they write.
  static bool ReadEightDigits(const char* p, std::uint32_t& value) {
    std::uint32_t number = 0;
    for (int i = 0; i < 8; ++i) {
      const unsigned digit = static_cast<unsigned char>(p[i]) - static_cast<unsigned>('0');
      if (digit >= 10) return false;
      number = number * 10 + digit;
    }
    value = number;
    return true;
  }

  // Whether the `count` bytes (1 to kBlock) that end at `end` are all decimal
  // digits; if so, sets `value` to the number they write. The kBlock bytes before
  // `end` must be readable.
  static bool ReadDigitsBefore(const char* end, int count, std::uint64_t& value) {
    assert(count >= 1 && count <= static_cast<int>(kBlock));
    std::uint64_t number = 0;
    for (const char* p = end - count; p < end; ++p) {
      const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
      if (digit >= 10) return false;
      number = number * 10 + digit;
    }
    value = number;
    return true;
  }

  // The most bytes ReadPointedDigits reads: one word.
  static constexpr int kMaxPointedBytes = 8;

  // Whether the `length` bytes (1 to kMaxPointedBytes) at `p` are decimal digits
  // with at most one point among them, and at least one digit; if so, sets `value`
  // and `fraction` so that the text writes value / 10^fraction, `value` being the
  // digits, point left out, read as eight with zeros after the last: "3297.84"
  // gives 32978400 and 4, "12" gives 12000000 and 6.
  static bool ReadPointedDigits(const char* p, int length, std::uint32_t& value, int& fraction) {
    assert(length >= 1 && length <= kMaxPointedBytes);
    std::uint32_t number = 0;
    int digits = 0;
    int point = -1;
    for (int i = 0; i < length; ++i) {
      const unsigned digit = static_cast<unsigned char>(p[i]) - static_cast<unsigned>('0');
      if (digit < 10) {
        number = number * 10 + digit;
        ++digits;
      } else if (p[i] == '.' && point < 0) {
        point = digits;
      } else {
        return false;
      }
    }
    if (digits == 0) return false;
    fraction = point < 0 ? 0 : digits - point;
    for (; digits < kMaxPointedBytes; ++digits, ++fraction) number *= 10;
    value = number;
    return true;
  }

  // The text of `number` (below 10^8) in eight decimal digits, leading zeros
  // included, as a word of characters: character i is byte i counted from the
  // lowest, as StoreText stores it.
  static std::uint64_t EightDigitsText(std::uint32_t number) {
    assert(number < kEightDigitScale);
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i, number /= 10) word |= static_cast<std::uint64_t>('0' + number % 10) << (8 * i);
    return word;
  }

  // Stores the 8 characters of a word of characters at `out`, character i at out[i].
  static void StoreText(char* out, std::uint64_t word) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(word >> (8 * i));
  }

  // The number of zero bits above the highest one; `bits` must not be 0.
  static int LeadingZeros(std::uint64_t bits) {
    assert(bits != 0);
    int count = 0;
    for (; (bits >> 63) == 0; bits <<= 1) ++count;
    return count;
  }

  // The 128-bit product a * b: returns its low word and sets `high` to its high word.
  static std::uint64_t MultiplyWide(std::uint64_t a, std::uint64_t b, std::uint64_t& high) {
    const std::uint64_t half = 0xffffffffu;
    const std::uint64_t lowLow = (a & half) * (b & half);
    const std::uint64_t lowHigh = (a & half) * (b >> 32);
    const std::uint64_t highLow = (a >> 32) * (b & half);
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & half) + (highLow & half);
    high = (a >> 32) * (b >> 32) + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
    return (middle << 32) | (lowLow & half);
  }

 protected:
  // 10^8, the scale of a run of eight digits.
  static constexpr std::uint64_t kEightDigitScale = 100000000;
};

struct TPortableWords : TByteWords {
  // Hacker's Delight (Warren, 2nd ed., 5-1): the ones of each pair of bits, then
  // of each four and each byte, summed in place; the product with 0x01010101 adds
  // the four bytes into the highest.
  static int CountOnes(unsigned bits) {
    static_assert(sizeof(unsigned) == 4, "the sums are of four bytes");
    bits -= (bits >> 1) & 0x55555555u;
    bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>((bits * 0x01010101u) >> 24);
  }

  // The text of the eight digits is made by splitting the number into halves of
  // four digits, each half into pairs and each pair into digits, every part of a
  // split at once by the multiplication with a reciprocal: lanes of 32, then 16,
  // then 8 bits, the first part in the lower lane, so the first digit ends in the
  // lowest byte. (x * 10486) >> 20 is x / 100 for x < 10^4, 10486 = ceil(2^20 / 100):
  // the excess 10486 / 2^20 - 1 / 100 < 2.3e-7 adds under 0.003 to the quotient, and a
  // product stays below 2^27, inside its lane. (x * 103) >> 10 is x / 10 for x < 100,
  // 103 = ceil(2^10 / 10): the excess 6 / 10240 adds under 0.06, and the product
  // stays below 2^14. The quotients fit 7 and 4 bits.
  static std::uint64_t EightDigitsText(std::uint32_t number) {
    assert(number < kEightDigitScale);
    std::uint64_t word = (number / 10000) | (static_cast<std::uint64_t>(number % 10000) << 32);
    std::uint64_t high = ((word * 10486) >> 20) & 0x0000007F0000007Fu;
    word = high | ((word - high * 100) << 16);
    high = ((word * 103) >> 10) & 0x000F000F000F000Fu;
    word = high | ((word - high * 10) << 8);
    return word | kZeroCharacters;
  }

#if defined(__GNUC__)
  // GCC and Clang make these the machine's instruction, or a short sequence where
  // it has none.
  static int LowestOne(std::uint64_t bits) {
    assert(bits != 0);
    return __builtin_ctzll(bits);
  }
  static int LeadingZeros(std::uint64_t bits) {
    assert(bits != 0);
    return __builtin_clzll(bits);
  }
  static void PrefetchForWrite(const void* p) { __builtin_prefetch(p, 1); }
#endif

#if defined(__SIZEOF_INT128__)
  // One multiplication where the machine has the 128-bit product.
  static std::uint64_t MultiplyWide(std::uint64_t a, std::uint64_t b, std::uint64_t& high) {
    __extension__ using TWide = unsigned __int128;
    const TWide product = static_cast<TWide>(a) * b;
    high = static_cast<std::uint64_t>(product >> 64);
    return static_cast<std::uint64_t>(product);
  }
#endif

#if defined(GRIDTALLY_LITTLE_ENDIAN_WORDS)
  // The bytes of a block are two words; in each, the byte tests of Hacker's Delight
  // (6-1) and Bit Twiddling Hacks ("determine if a word has a byte equal to n")
  // leave the high bit of each byte that passes, exactly: no carry or borrow
  // crosses a byte, so a byte's answer never depends on its neighbours.
  static unsigned SpaceMask(const char* p) {
    const unsigned first = ByteMask(SpaceBytes(LoadWord(p)));
    const unsigned second = ByteMask(SpaceBytes(LoadWord(p + kWordBytes)));
    return first | second << kWordBytes;
  }

  static unsigned EqualMask(const char* p, char byte) {
    const std::uint64_t copies = kOnes * static_cast<unsigned char>(byte);
    const unsigned first = ByteMask(ZeroBytes(LoadWord(p) ^ copies));
    const unsigned second = ByteMask(ZeroBytes(LoadWord(p + kWordBytes) ^ copies));
    return first | second << kWordBytes;
  }

  // Word by word: a byte starts a token where it is no space and the byte before
  // it is, which is the space bit of the byte below shifted up one byte, or, for
  // the lowest byte, the highest of the word before.
  static std::size_t CountTokenStarts(const char* p, std::size_t blocks, unsigned& space) {
    assert(space <= 1);
    constexpr int kByteBits = 8;
    constexpr int kLastByteShift = 8 * (kWordBytes - 1);
    std::size_t count = 0;
    std::uint64_t before = static_cast<std::uint64_t>(space) << kHighBit;
    for (std::size_t i = 0; i < blocks * kBlockWords; ++i, p += kWordBytes) {
      const std::uint64_t spaces = SpaceBytes(LoadWord(p));
      const std::uint64_t starts = ~spaces & (spaces << kByteBits | before);
      count += SumOfBytes(starts >> kHighBit);
      before = spaces >> kLastByteShift;
    }
    space = static_cast<unsigned>(before >> kHighBit);
    return count;
  }

  // All 8 bytes in one word, the first byte lowest (Lemire's SWAR digit reading).
  static bool ReadEightDigits(const char* p, std::uint32_t& value) { return ReadDigitWord(LoadWord(p), value); }

  // The bytes are gathered into one word without reading past them: 4 to 8 by two
  // 4-byte loads that overlap, 1 to 3 by the first, middle and last byte (each
  // lands where it belongs; a byte loaded twice is ORed onto itself). The bytes
  // past `length` are 0, no point. The point, found as the byte equal to '.'
  // (ZeroBytes), is taken out by moving the bytes after it down one place; the
  // bytes after the digits are made '0' and the word is read as eight digits,
  // which refuses any other byte, a second point included. The masks come from
  // tables, as a shift by a variable count costs several operations on x86.
  static bool ReadPointedDigits(const char* p, int length, std::uint32_t& value, int& fraction) {
    assert(length >= 1 && length <= kMaxPointedBytes);
    constexpr int kHalf = kWordBytes / 2;
    std::uint64_t word;
    if (length >= kHalf) {
      std::uint32_t low;
      std::uint32_t high;
      std::memcpy(&low, p, kHalf);
      std::memcpy(&high, p + length - kHalf, kHalf);
      word = low | static_cast<std::uint64_t>(high) << (8 * (length - kHalf));
    } else {
      const int middle = length / 2;
      word = static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) |
             static_cast<std::uint64_t>(static_cast<unsigned char>(p[middle])) << (8 * middle) |
             static_cast<std::uint64_t>(static_cast<unsigned char>(p[length - 1])) << (8 * (length - 1));
    }
    const std::uint64_t points = ZeroBytes(word ^ kOnes * '.');
    int digits = length;
    fraction = 0;
    if (points != 0) {
      const int point = LowestOne(points) / 8;
      const std::uint64_t before = kBytesBelow[point];
      word = (word & before) | ((word >> 8) & ~before);
      --digits;
      fraction = digits - point;
      if (digits == 0) return false;
    }
    fraction += kWordBytes - digits;
    return ReadDigitWord(word | (kZeroCharacters & ~kBytesBelow[digits]), value);
  }

  // The two words before `end`, the bytes before the `count` made '0', are checked
  // and read as two runs of eight digits.
  static bool ReadDigitsBefore(const char* end, int count, std::uint64_t& value) {
    assert(count >= 1 && count <= static_cast<int>(kBlock));
    std::uint32_t high;
    std::uint32_t low;
    if (!ReadDigitWord(KeepLast(LoadWord(end - 2 * kWordBytes), count - kWordBytes), high) ||
        !ReadDigitWord(KeepLast(LoadWord(end - kWordBytes), count), low))
      return false;
    value = high * kEightDigitScale + low;
    return true;
  }

  static void StoreText(char* out, std::uint64_t word) { std::memcpy(out, &word, sizeof word); }

 private:
  static constexpr int kWordBytes = sizeof(std::uint64_t);
  static constexpr std::size_t kBlockWords = kBlock / kWordBytes;
  // kBytesBelow[n]: the n lowest bytes of a word set, the others clear.
  static constexpr std::uint64_t kBytesBelow[kWordBytes + 1] = {0,
                                                                0xFFu,
                                                                0xFFFFu,
                                                                0xFFFFFFu,
                                                                0xFFFFFFFFu,
                                                                0xFFFFFFFFFFu,
                                                                0xFFFFFFFFFFFFu,
                                                                0xFFFFFFFFFFFFFFu,
                                                                0xFFFFFFFFFFFFFFFFu};
  static_assert(kBlock == kBlockWords * kWordBytes, "a block is whole words");
  // The high bit of a byte, and a word with 1 in each byte, (2^64 - 1) / 255.
  static constexpr int kHighBit = 7;
  static constexpr std::uint64_t kOnes = 0x0101010101010101u;
  static constexpr std::uint64_t kHighBits = kOnes << kHighBit;
  static constexpr std::uint64_t kLowSevenBits = ~kHighBits;
  // Byte k holds 2^(7 - k), the bit 7k + 7. In the product with a word whose bits
  // are at 8j, one per byte (ByteMask), bit 8j meets bit 7k + 7 at 8j + 7k + 7:
  // 56 + j for j + k = 7, below 56 for j + k < 7, beyond the word for j + k > 7.
  // The positions 8j + 7k are all distinct, so no two terms add, and the highest
  // byte holds the bit of byte j as bit j.
  static constexpr std::uint64_t kGatherHighBits = 0x0102040810204080u;
  static constexpr int kTopByteShift = 56;

  // The 8 digits whose bytes make the word, the first byte lowest: each byte must
  // have the high nibble 3 both as it is and with 6 added, which leaves '0' to '9'
  // (adding 6 carries out only of a byte that already fails). Then each byte becomes
  // ten times itself plus the next, so every other byte holds a pair of digits (at
  // most 99, no carry); the pairs p0 to p3 at bytes 0, 2, 4 and 6 are joined in the
  // high halves of two products, 10^6 * p0 + 100 * p2 and 10^4 * p1 + p3, whose low
  // halves, 100 * p0 and p1, are at most 9999 together and never carry into them.
  static bool ReadDigitWord(std::uint64_t bytes, std::uint32_t& value) {
    const std::uint64_t high = 0xF0F0F0F0F0F0F0F0u;
    if (((bytes & high) | (((bytes + 0x0606060606060606u) & high) >> 4)) != 0x3333333333333333u) return false;
    bytes -= kZeroCharacters;
    bytes = bytes * 10 + (bytes >> 8);
    const std::uint64_t pairs = 0x000000FF000000FFu;
    value = static_cast<std::uint32_t>(((bytes & pairs) * (100 + (std::uint64_t{1000000} << 32)) +
                                        ((bytes >> 16) & pairs) * (1 + (std::uint64_t{10000} << 32))) >>
                                       32);
    return true;
  }

  static std::uint64_t LoadWord(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }

  // Bit j of the result is the high bit of byte j of `bits`, which has no other bits.
  static unsigned ByteMask(std::uint64_t bits) {
    assert((bits & kLowSevenBits) == 0);
    return static_cast<unsigned>(((bits >> kHighBit) * kGatherHighBits) >> kTopByteShift);
  }

  // The sum of the bytes of `word`, when it is below 256: the product with kOnes
  // adds every byte into the highest.
  static unsigned SumOfBytes(std::uint64_t word) { return static_cast<unsigned>((word * kOnes) >> kTopByteShift); }

  // The high bit of each byte of `word` that is 0: adding 0x7F to the low seven bits
  // sets the high bit when any of them is set, and never carries out of the byte.
  static std::uint64_t ZeroBytes(std::uint64_t word) {
    return ~(((word & kLowSevenBits) + kLowSevenBits) | word | kLowSevenBits);
  }

  // The high bit of each byte of `word` that is white space. '\t' to '\r' are the
  // bytes without the high bit whose seven low bits are at least '\t' and not at
  // least '\r' + 1; adding 0x80 - n to seven bits sets the eighth when they are at
  // least n, and stays below 0x80 + 0x7F.
  static std::uint64_t SpaceBytes(std::uint64_t word) {
    const std::uint64_t low = word & kLowSevenBits;
    const std::uint64_t fromTab = low + kOnes * (0x80 - '\t');
    const std::uint64_t pastReturn = low + kOnes * (0x80 - ('\r' + 1));
    const std::uint64_t control = fromTab & ~pastReturn & ~word & kHighBits;
    return control | ZeroBytes(word ^ kOnes * ' ');
  }

  // The last `kept` bytes of `word` (none when `kept` is below 1, all from 8 on),
  // the others '0'.
  static std::uint64_t KeepLast(std::uint64_t word, int kept) {
    const std::uint64_t replaced = kBytesBelow[kWordBytes - std::min(std::max(kept, 0), kWordBytes)];
    return (word & ~replaced) | (kZeroCharacters & replaced);
  }
#endif
};

#if defined(GRIDTALLY_X86_WORDS)
struct TX86Words : TPortableWords {
  static unsigned SpaceMask(const char* p) { return static_cast<unsigned>(_mm_movemask_epi8(SpaceBytes(p))); }

  // Token starts are counted in the bytes of a vector, each raised by one at a
  // start (a byte of all ones subtracted), and the bytes are summed into two
  // 64-bit counts before any can overflow.
  static std::size_t CountTokenStarts(const char* p, std::size_t blocks, unsigned& space) {
    assert(space <= 1);
    const std::size_t kMostBeforeSum = 255;
    const __m128i zero = _mm_setzero_si128();
    __m128i last = space != 0 ? _mm_slli_si128(_mm_set1_epi8(-1), kBlock - 1) : zero;
    __m128i sums = zero;
    while (blocks > 0) {
      const std::size_t run = blocks < kMostBeforeSum ? blocks : kMostBeforeSum;
      __m128i counts = zero;
      for (std::size_t i = 0; i < run; ++i, p += kBlock) {
        const __m128i spaces = SpaceBytes(p);
        const __m128i before = _mm_or_si128(_mm_slli_si128(spaces, 1), _mm_srli_si128(last, kBlock - 1));
        counts = _mm_sub_epi8(counts, _mm_andnot_si128(spaces, before));
        last = spaces;
      }
      sums = _mm_add_epi64(sums, _mm_sad_epu8(counts, zero));
      blocks -= run;
    }
    space = static_cast<unsigned>(_mm_movemask_epi8(last)) >> (kBlock - 1);
    return static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }

  static unsigned EqualMask(const char* p, char byte) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
  }

  static void StreamWords(std::uint64_t* to, const std::uint64_t* from, std::size_t count) {
    auto* const words = reinterpret_cast<long long*>(to);
    for (std::size_t i = 0; i < count; ++i) _mm_stream_si64(words + i, static_cast<long long>(from[i]));
  }
  // Pairs of values go to 16-byte boundaries: a first value off the boundary
  // and a last one without its pair are stored as usual.
  static void StreamDoubles(double* to, const double* from, std::size_t count) {
    std::size_t i = 0;
    if (count > 0 && reinterpret_cast<std::uintptr_t>(to) % sizeof(__m128d) != 0) {
      to[0] = from[0];
      i = 1;
    }
    for (; i + 2 <= count; i += 2) _mm_stream_pd(to + i, _mm_loadu_pd(from + i));
    if (i < count) to[i] = from[i];
  }
  static void StoreFence() { _mm_sfence(); }

  // The kBlock bytes before `end`, the first kBlock - count made '0', are checked
  // and read at once: the digits of each pair, the pairs of each four, and the
  // fours of each eight are joined by multiplications in every lane together.
  static bool ReadDigitsBefore(const char* end, int count, std::uint64_t& value) {
    assert(count >= 1 && count <= static_cast<int>(kBlock));
    const __m128i zeros = _mm_set1_epi8('0');
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - kBlock));
    const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLastBytes + count));
    const __m128i digits = _mm_sub_epi8(_mm_or_si128(_mm_and_si128(kept, bytes), _mm_andnot_si128(kept, zeros)), zeros);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(digits, _mm_set1_epi8(9)), digits)) != kAllBlockBytes)
      return false;
    // The first character is the lowest byte, and the higher digit of each pair.
    const __m128i pairs = _mm_add_epi16(
        _mm_mullo_epi16(_mm_and_si128(digits, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)), _mm_srli_epi16(digits, 8));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(1 << 16 | 100));
    const __m128i eights = _mm_add_epi64(_mm_mul_epu32(fours, _mm_set1_epi64x(10000)), _mm_srli_epi64(fours, 32));
    value = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights)) * kEightDigitScale +
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(eights, eights)));
    return true;
  }

 private:
  // kBlock bytes of 0, then kBlock bytes of all ones: the kBlock bytes from
  // kLastBytes + n on keep the last n bytes of a block.
  static constexpr char kLastBytes[2 * kBlock] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  static constexpr int kAllBlockBytes = (1 << kBlock) - 1;

  // All ones in each of the kBlock bytes at `p` that is white space.
  static __m128i SpaceBytes(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // '\t' to '\r' are the bytes whose distance above '\t' is at most '\r' - '\t'.
    const __m128i above = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(above, _mm_set1_epi8('\r' - '\t')), above);
    const __m128i blank = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
    return _mm_or_si128(blank, control);
  }
};
using TMachineWords = TX86Words;
#else
using TMachineWords = TPortableWords;
#endif
