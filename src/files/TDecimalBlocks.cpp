#include "TDecimalBlocks.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "TDoubleBits.h"
#include "TLexicalRules.h"

// The vector reading is built where the compiler can target AVX-512 in one
// function of an otherwise baseline build; GRIDTALLY_PORTABLE_WORDS keeps it out,
// as it keeps out the other x86 routines.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(GRIDTALLY_PORTABLE_WORDS)
#define GRIDTALLY_DECIMAL_BLOCKS 1
#include <immintrin.h>
#endif

namespace {
const int kLaneBytes = 8;
const int kLanes = 8;
const int kByteBits = 8;
static_assert(TDecimalBlocks::kMaxTokenBytes == kLaneBytes, "a token fills at most one 64-bit lane");
static_assert(TDecimalBlocks::kBlockBytes == kLanes * kLaneBytes, "a block is one vector of eight lanes");
// Eight digits make at most 10^8 - 1, an exact double; so is 10^d for the at most
// seven digits after a point, and one division rounds correctly.
static_assert(TDoubleBits::kMaxExactPower >= kLaneBytes, "10^8 is an exact double");
}  // namespace

#if defined(GRIDTALLY_DECIMAL_BLOCKS)

#define GRIDTALLY_BLOCK_TARGET __attribute__((target("avx512f,avx512bw,avx512dq,avx512cd,avx512vbmi,avx512vbmi2")))

namespace {
const std::uint64_t kAllBytes = ~std::uint64_t{0};
// The masked forms with every lane set: GCC's unmasked forms of some of these pass
// an undefined vector that its flow analysis warns about.
const __mmask8 kAllLanes = 0xFF;
const std::uint64_t kLowByteBits = 0x0101010101010101u;
const int kLastBit = 63;
const std::uint64_t kSignBit = std::uint64_t{1} << kLastBit;
// -8, -7, ..., -1 in the bytes of a lane, lowest first: added to the position of
// the white space after a token, the positions of its last eight bytes.
const std::uint64_t kBackOffsets = 0xFFFEFDFCFBFAF9F8u;
// VPMADDUBSW's weights for pairs of digits (10, 1) and VPMADDWD's for pairs of
// pairs (100, 1); the first byte in memory is the most significant digit.
const short kPairWeights = 0x010A;
const int kQuadWeights = 0x00010064;
const long long kQuadScale = 10000;
// The four digits of lower significance are the upper 32 bits of a lane.
const int kQuadBits = 32;
// Bits to bytes: a shift by log2(8).
const int kBitsToBytes = 3;
const char kLastControlSpace = '\r' - '\t';
const char kLastDigit = 9;

GRIDTALLY_BLOCK_TARGET inline std::uint64_t ByteRange(__m512i bytes, char first, char span) {
  return _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(first)), _mm512_set1_epi8(span));
}

GRIDTALLY_BLOCK_TARGET inline __m512i Broadcast(std::uint64_t bits) {
  return _mm512_set1_epi64(static_cast<long long>(bits));
}

// Reads the tokens whose white space ends are set in `ends`, starts in `starts`,
// of `bytes`; every token already passed the checks of the whole block.
GRIDTALLY_BLOCK_TARGET bool ReadTokens(__m512i bytes, std::uint64_t starts, std::uint64_t ends, std::size_t count,
                                       double* out) {
  const __m512i positions =
      _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40,
                      39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                      15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m512i startAt = _mm512_maskz_compress_epi8(starts, positions);
  const __m512i endAt = _mm512_maskz_compress_epi8(ends, positions);
  // Byte j of lane l holds l: picks token l's start or end for all of its lane.
  const __m512i laneNumbers =
      _mm512_set_epi64(0x0707070707070707, 0x0606060606060606, 0x0505050505050505, 0x0404040404040404,
                       0x0303030303030303, 0x0202020202020202, 0x0101010101010101, 0);
  const __m512i backOffsets = Broadcast(kBackOffsets);
  const __m512d powersLow = _mm512_set_pd(1e7, 1e6, 1e5, 1e4, 1e3, 1e2, 1e1, 1e0);
  // Index 8, a lane without a point, divides by 1.
  const __m512d powersHigh = _mm512_set1_pd(1.0);
  for (std::size_t first = 0; first < count; first += kLanes) {
    const __m512i pick = _mm512_add_epi8(laneNumbers, _mm512_set1_epi8(static_cast<char>(first)));
    const __m512i tokenEnd = _mm512_maskz_permutexvar_epi8(kAllBytes, pick, endAt);
    const __m512i tokenStart = _mm512_maskz_permutexvar_epi8(kAllBytes, pick, startAt);
    // Positions from end - 8 to end - 1, signed: those before the start are no
    // part of the token and gather a zero. Lanes beyond `count` have start and
    // end 0 and gather zeros only.
    const __m512i index = _mm512_add_epi8(tokenEnd, backOffsets);
    const __mmask64 inToken = _mm512_cmpge_epi8_mask(index, tokenStart);
    const __m512i chars = _mm512_maskz_permutexvar_epi8(inToken, index, bytes);

    const __mmask64 digitBytes = _mm512_mask_cmple_epu8_mask(inToken, _mm512_sub_epi8(chars, _mm512_set1_epi8('0')),
                                                             _mm512_set1_epi8(kLastDigit));
    const __m512i digits = _mm512_maskz_sub_epi8(digitBytes, chars, _mm512_set1_epi8('0'));
    const __m512i points = _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(chars, _mm512_set1_epi8('.')));
    const __m512i minus = _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(chars, _mm512_set1_epi8('-')));
    const __m512i hasDigit = _mm512_movm_epi8(digitBytes);
    // The lowest bit of each point byte; one less is the bits below the lowest
    // point, and what both share shows a second point.
    const __m512i pointBits = _mm512_and_si512(points, Broadcast(kLowByteBits));
    const __m512i belowPoint = _mm512_sub_epi64(pointBits, Broadcast(1));
    const __mmask8 lanes = static_cast<__mmask8>((1u << (count - first < kLanes ? count - first : kLanes)) - 1);
    const __mmask8 twoPoints = _mm512_test_epi64_mask(pointBits, belowPoint);
    const __mmask8 noDigit = static_cast<__mmask8>(~_mm512_test_epi64_mask(hasDigit, hasDigit));
    if ((twoPoints | noDigit) & lanes) return false;

    // The digits before the point move up one byte, over it.
    const __mmask8 pointed = _mm512_test_epi64_mask(points, points);
    const __m512i joined =
        _mm512_mask_or_epi64(digits, pointed, _mm512_maskz_andnot_epi64(kAllLanes, belowPoint, digits),
                             _mm512_maskz_slli_epi64(kAllLanes, _mm512_and_si512(digits, belowPoint), kByteBits));
    const __m512i quads = _mm512_madd_epi16(_mm512_maddubs_epi16(joined, _mm512_set1_epi16(kPairWeights)),
                                            _mm512_set1_epi32(kQuadWeights));
    const __m512i whole = _mm512_add_epi64(_mm512_maskz_mul_epu32(kAllLanes, quads, _mm512_set1_epi64(kQuadScale)),
                                           _mm512_maskz_srli_epi64(kAllLanes, quads, kQuadBits));
    // The point's byte p leaves 8 * (7 - p) zero bits above it, 7 - p digits after
    // it; no point gives 64 bits, index 8.
    const __m512i decimals = _mm512_maskz_srli_epi64(kAllLanes, _mm512_lzcnt_epi64(points), kBitsToBytes);
    const __m512d divisor = _mm512_permutex2var_pd(powersLow, decimals, powersHigh);
    const __m512d magnitude = _mm512_div_pd(_mm512_cvtepu64_pd(whole), divisor);
    const __mmask8 negative = _mm512_test_epi64_mask(minus, minus);
    const __m512i value = _mm512_mask_or_epi64(_mm512_castpd_si512(magnitude), negative, _mm512_castpd_si512(magnitude),
                                               Broadcast(kSignBit));
    _mm512_mask_storeu_pd(out + first, lanes, _mm512_castsi512_pd(value));
  }
  return true;
}

GRIDTALLY_BLOCK_TARGET std::size_t ReadBlock(const char* block, double* out, std::size_t& cells) {
  const __m512i bytes = _mm512_loadu_si512(block);
  const std::uint64_t space =
      _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' ')) | ByteRange(bytes, '\t', kLastControlSpace);
  if (space == kAllBytes) {
    cells = 0;
    return TDecimalBlocks::kBlockBytes;
  }
  // The byte before the block is white space, or the block starts a token.
  const std::uint64_t ends = space & ~(space << 1 | 1);
  if (ends == 0) return 0;
  const int last = kLastBit - __builtin_clzll(ends);
  const std::uint64_t taken = (std::uint64_t{1} << last) - 1;
  const std::uint64_t starts = ~space & (space << 1 | 1) & taken;
  const std::uint64_t inTokens = ~space & taken;
  const std::uint64_t digits = ByteRange(bytes, '0', kLastDigit);
  const std::uint64_t points = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('.'));
  const std::uint64_t minus = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('-'));
  // Bit i of `run` is set when bytes i to i + 8 all lie in tokens.
  std::uint64_t run = inTokens & inTokens >> 1;
  run &= run >> 2;
  run &= run >> 4;
  run &= inTokens >> kLaneBytes;
  if ((inTokens & ~(digits | points | minus)) | (minus & taken & ~starts) | run) return 0;
  const std::size_t count = static_cast<std::size_t>(__builtin_popcountll(ends));
  assert(count == static_cast<std::size_t>(__builtin_popcountll(starts)) && count <= TDecimalBlocks::kMaxTokens);
  if (!ReadTokens(bytes, starts, ends, count, out)) return 0;
  cells = count;
  return static_cast<std::size_t>(last);
}

bool Supported() {
  if (std::getenv(TDecimalBlocks::kScalarVariable) != nullptr) return false;
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512cd") &&
         __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2");
}
}  // namespace

bool TDecimalBlocks::Available() {
  static const bool available = Supported();
  return available;
}

std::size_t TDecimalBlocks::Read(const char* block, double* out, std::size_t& cells) {
  assert(Available());
  return ReadBlock(block, out, cells);
}

#else

bool TDecimalBlocks::Available() { return false; }

std::size_t TDecimalBlocks::Read(const char*, double*, std::size_t&) {
  assert(false && "no vector reading in this build");
  return 0;
}

#endif
