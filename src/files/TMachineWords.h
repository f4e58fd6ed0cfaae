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
  // Completes the pending stores of StreamWords before anything is read.
  static void StoreFence() {}

  // Asks for the line holding `p` ahead of a write to it.
  static void PrefetchForWrite(const void*) {}
};

#if defined(GRIDTALLY_X86_WORDS)
struct TX86Words {
  static constexpr std::size_t kBlock = TPortableWords::kBlock;

  static unsigned SpaceMask(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // '\t' to '\r' are the bytes whose distance above '\t' is at most '\r' - '\t'.
    const __m128i above = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(above, _mm_set1_epi8('\r' - '\t')), above);
    const __m128i blank = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(blank, control)));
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
  static void StoreFence() { _mm_sfence(); }

  static void PrefetchForWrite(const void* p) { __builtin_prefetch(p, 1); }
};
using TMachineWords = TX86Words;
#else
using TMachineWords = TPortableWords;
#endif
