#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>  // SSE2: byte compares, masks and streaming stores
#define GRIDTALLY_X86_WORDS 1
#endif

// The few machine operations the reader and the census are written in. The
// algorithms speak of these names only; each comes twice, as plain C++
// (TPortableWords) and, where the processor offers it, as its instructions
// (TX86Words). TMachineWords is the one in use. The twins give the same results,
// and the tests hold them against each other.
struct TPortableWords {
  // Bytes looked at by SpaceMask.
  static constexpr std::size_t kBlock = 16;
  // A word of eight '0' characters.
  static constexpr std::uint64_t kZeroCharacters = 0x3030303030303030u;

  static bool IsSpace(unsigned char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t'; }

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
  static int LowestOne(unsigned bits) {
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
    std::uint64_t number = 0;
    for (const char* p = end - count; p < end; ++p) {
      const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
      if (digit >= 10) return false;
      number = number * 10 + digit;
    }
    value = number;
    return true;
  }

  // The text of `number` (below 10^8) in eight decimal digits, leading zeros
  // included, as a word of characters: character i is byte i counted from the
  // lowest, as StoreText stores it.
  static std::uint64_t EightDigitsText(std::uint32_t number) {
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
};

#if defined(GRIDTALLY_X86_WORDS)
struct TX86Words {
  static constexpr std::size_t kBlock = TPortableWords::kBlock;
  static constexpr std::uint64_t kZeroCharacters = TPortableWords::kZeroCharacters;

  static unsigned SpaceMask(const char* p) { return static_cast<unsigned>(_mm_movemask_epi8(SpaceBytes(p))); }

  // Token starts are counted in the bytes of a vector, each raised by one at a
  // start (a byte of all ones subtracted), and the bytes are summed into two
  // 64-bit counts before any can overflow.
  static std::size_t CountTokenStarts(const char* p, std::size_t blocks, unsigned& space) {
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

  // In the register: without a popcnt instruction in the baseline, the builtin
  // is a call into the compiler's runtime.
  static int CountOnes(unsigned bits) {
    bits -= (bits >> 1) & 0x55555555u;
    bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>((bits * 0x01010101u) >> 24);
  }
  static int LowestOne(unsigned bits) { return __builtin_ctz(bits); }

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

  static void PrefetchForWrite(const void* p) { __builtin_prefetch(p, 1); }

  // All 8 bytes in one word (the first byte lowest): each must have the high
  // nibble 3 both as it is and with 6 added, which leaves '0' to '9'; then digit
  // pairs, fours and the eight are joined by multiplications.
  static bool ReadEightDigits(const char* p, std::uint32_t& value) {
    std::uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return ReadDigitWord(bytes, value);
  }

  // The kBlock bytes before `end`, the first kBlock - count made '0', are checked
  // and read at once: the digits of each pair, the pairs of each four, and the
  // fours of each eight are joined by multiplications in every lane together.
  static bool ReadDigitsBefore(const char* end, int count, std::uint64_t& value) {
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

  // The two halves of four digits, then the pairs within each, then the digits
  // within each pair, all split at once by multiplications with the reciprocals
  // of 100 and 10 (exact below 10^4 and 10^2), the first digit in the lowest byte.
  static std::uint64_t EightDigitsText(std::uint32_t number) {
    std::uint64_t word = (number / 10000) | (static_cast<std::uint64_t>(number % 10000) << 32);
    std::uint64_t high = ((word * 10486) >> 20) & 0x0000007F0000007Fu;
    word = high | ((word - high * 100) << 16);
    high = ((word * 103) >> 10) & 0x000F000F000F000Fu;
    word = high | ((word - high * 10) << 8);
    return word | kZeroCharacters;
  }

  static void StoreText(char* out, std::uint64_t word) { std::memcpy(out, &word, sizeof word); }

  static int LeadingZeros(std::uint64_t bits) { return __builtin_clzll(bits); }

  // One multiplication instruction.
  static std::uint64_t MultiplyWide(std::uint64_t a, std::uint64_t b, std::uint64_t& high) {
    __extension__ using TWide = unsigned __int128;
    const TWide product = static_cast<TWide>(a) * b;
    high = static_cast<std::uint64_t>(product >> 64);
    return static_cast<std::uint64_t>(product);
  }

 private:
  // kBlock bytes of 0, then kBlock bytes of all ones: the kBlock bytes from
  // kLastBytes + n on keep the last n bytes of a block.
  static constexpr char kLastBytes[2 * kBlock] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  static constexpr int kAllBlockBytes = (1 << kBlock) - 1;
  static constexpr std::uint64_t kEightDigitScale = 100000000;

  // All ones in each of the kBlock bytes at `p` that is white space.
  static __m128i SpaceBytes(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // '\t' to '\r' are the bytes whose distance above '\t' is at most '\r' - '\t'.
    const __m128i above = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(above, _mm_set1_epi8('\r' - '\t')), above);
    const __m128i blank = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
    return _mm_or_si128(blank, control);
  }

  // The 8 digits whose bytes make the word, the first byte lowest.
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
};
using TMachineWords = TX86Words;
#else
using TMachineWords = TPortableWords;
#endif
