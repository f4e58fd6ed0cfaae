#include "TDecimalBlocks.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "TDoubleBits.h"
#include "TLexicalRules.h"
#include "TPlainDecimal.h"

#if defined(GRIDTALLY_AVX512_ROUTINES)
#include <immintrin.h>
#endif

namespace {
// Narrow lanes: 64 bits, eight of them in a vector.
const int kLaneBytes = 8;
const int kLanes = 8;
// Wide lanes: 128 bits, four of them.
const int kWideLaneBytes = 16;
const int kWideLanes = 4;
const int kByteBits = 8;
static_assert(TDecimalBlocks::kMaxTokenBytes == kWideLaneBytes, "a token fills at most one 128-bit lane");
static_assert(TDecimalBlocks::kBlockBytes == kLanes * kLaneBytes &&
                  TDecimalBlocks::kBlockBytes == kWideLanes * kWideLaneBytes,
              "a block is one vector");
// Eight digits make at most 10^8 - 1, an exact double; so is 10^d for the at most
// seven digits after a point, and one division rounds correctly. In a wide lane
// the digits must stay below 2^53, which fifteen always do, and d is at most 15.
static_assert(TDoubleBits::kMaxExactPower >= kWideLaneBytes - 1, "10^15 is an exact double");
}  // namespace

#if defined(GRIDTALLY_AVX512_ROUTINES)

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
// -16, ..., -9 and -8, ..., -1: the back offsets of a wide lane's two halves.
const std::uint64_t kWideBackOffsetsLow = 0xF7F6F5F4F3F2F1F0u;
const std::uint64_t kWideBackOffsetsHigh = kBackOffsets;
// 0, 1, ..., 15 in a wide lane's bytes: PSHUFB's identity.
const std::uint64_t kLaneBytesLow = 0x0706050403020100u;
const std::uint64_t kLaneBytesHigh = 0x0F0E0D0C0B0A0908u;
const std::uint64_t kWideLaneBits = 0xFFFFu;
// The even 64-bit halves of the wide lanes, where their values are formed.
const __mmask8 kEvenHalves = 0x55;
const long long kEightDigitScale = 100000000;
const int kHalfLaneBytes = 8;
// Integers from 2^53 on are not all exact doubles.
const std::uint64_t kExactIntegerEnd = TDoubleBits::kSignificandEnd;
// A narrow lane without a point: its leading-zero count, 64 bits, in bytes.
const long long kNoPoint = kLaneBytes;
// The digits of a plain decimal lie below this in magnitude.
const auto kPlainDigitsEnd = static_cast<std::uint64_t>(TPlainDecimal::kDigitsEnd);

GRIDTALLY_BLOCK_TARGET inline std::uint64_t ByteRange(__m512i bytes, char first, char span) {
  return _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(first)), _mm512_set1_epi8(span));
}

GRIDTALLY_BLOCK_TARGET inline __m512i Broadcast(std::uint64_t bits) {
  return _mm512_set1_epi64(static_cast<long long>(bits));
}

// Gathers the tokens `first`, `first` + 1, ... into lanes whose bytes hold the
// lane's number (`laneNumbers`), each token's last byte at its lane's top: byte j
// takes the byte of the block at the token's end plus `backOffsets`' byte j, or a
// zero where that lies before the token's start (signed: an offset may reach
// below the block). Lanes beyond the tokens have start and end 0 and gather zeros
// only. Sets `digitBytes` to the bytes that hold a digit.
GRIDTALLY_BLOCK_TARGET inline __m512i Gather(__m512i bytes, __m512i startAt, __m512i endAt, __m512i laneNumbers,
                                             __m512i backOffsets, std::size_t first, std::uint64_t& digitBytes) {
  const __m512i pick = _mm512_add_epi8(laneNumbers, _mm512_set1_epi8(static_cast<char>(first)));
  const __m512i tokenEnd = _mm512_maskz_permutexvar_epi8(kAllBytes, pick, endAt);
  const __m512i tokenStart = _mm512_maskz_permutexvar_epi8(kAllBytes, pick, startAt);
  const __m512i index = _mm512_add_epi8(tokenEnd, backOffsets);
  const __mmask64 inToken = _mm512_cmpge_epi8_mask(index, tokenStart);
  const __m512i chars = _mm512_maskz_permutexvar_epi8(inToken, index, bytes);
  digitBytes =
      _mm512_mask_cmple_epu8_mask(inToken, _mm512_sub_epi8(chars, _mm512_set1_epi8('0')), _mm512_set1_epi8(kLastDigit));
  return chars;
}

// The digit values (0 to 9, the first in memory the most significant) of each
// 64-bit lane as one integer.
GRIDTALLY_BLOCK_TARGET inline __m512i EightDigits(__m512i digits) {
  const __m512i quads =
      _mm512_madd_epi16(_mm512_maddubs_epi16(digits, _mm512_set1_epi16(kPairWeights)), _mm512_set1_epi32(kQuadWeights));
  return _mm512_add_epi64(_mm512_maskz_mul_epu32(kAllLanes, quads, _mm512_set1_epi64(kQuadScale)),
                          _mm512_maskz_srli_epi64(kAllLanes, quads, kQuadBits));
}

// Reads `count` tokens of at most eight bytes, whose starts and the white space
// after them are the bytes of `startAt` and `endAt`, from `bytes`, into `store`;
// every token already passed the checks of the whole block.
template <class Store>
GRIDTALLY_BLOCK_TARGET bool ReadNarrowTokens(__m512i bytes, __m512i startAt, __m512i endAt, std::size_t count,
                                             const Store& store) {
  // Byte j of lane l holds l: picks token l's start or end for all of its lane.
  const __m512i laneNumbers =
      _mm512_set_epi64(0x0707070707070707, 0x0606060606060606, 0x0505050505050505, 0x0404040404040404,
                       0x0303030303030303, 0x0202020202020202, 0x0101010101010101, 0);
  const __m512i backOffsets = Broadcast(kBackOffsets);
  for (std::size_t first = 0; first < count; first += kLanes) {
    std::uint64_t digitBytes;
    const __m512i chars = Gather(bytes, startAt, endAt, laneNumbers, backOffsets, first, digitBytes);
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
    const __m512i whole = EightDigits(joined);
    // The point's byte p leaves 8 * (7 - p) zero bits above it, 7 - p digits after
    // it; no point gives 64 bits, index kNoPoint.
    const __m512i decimals = _mm512_maskz_srli_epi64(kAllLanes, _mm512_lzcnt_epi64(points), kBitsToBytes);
    const __mmask8 negative = _mm512_test_epi64_mask(minus, minus);
    if (!store.Narrow(first, lanes, whole, decimals, negative)) return false;
  }
  return true;
}

// The same for tokens of at most sixteen bytes, four at a time in 128-bit lanes.
// What differs from one lane's point to another's is taken from the byte masks:
// the point's place gives the number of decimals and, as a PSHUFB index, moves
// the digits before it up over it; sixteen digits are joined as two eights.
template <class Store>
GRIDTALLY_BLOCK_TARGET bool ReadWideTokens(__m512i bytes, __m512i startAt, __m512i endAt, std::size_t count,
                                           const Store& store) {
  // Byte j of wide lane l holds l.
  const __m512i laneNumbers = _mm512_set_epi64(0x0303030303030303, 0x0303030303030303, 0x0202020202020202,
                                               0x0202020202020202, 0x0101010101010101, 0x0101010101010101, 0, 0);
  const __m512i backOffsets =
      _mm512_set_epi64(static_cast<long long>(kWideBackOffsetsHigh), static_cast<long long>(kWideBackOffsetsLow),
                       static_cast<long long>(kWideBackOffsetsHigh), static_cast<long long>(kWideBackOffsetsLow),
                       static_cast<long long>(kWideBackOffsetsHigh), static_cast<long long>(kWideBackOffsetsLow),
                       static_cast<long long>(kWideBackOffsetsHigh), static_cast<long long>(kWideBackOffsetsLow));
  const __m512i laneBytes = _mm512_set_epi64(kLaneBytesHigh, kLaneBytesLow, kLaneBytesHigh, kLaneBytesLow,
                                             kLaneBytesHigh, kLaneBytesLow, kLaneBytesHigh, kLaneBytesLow);
  for (std::size_t first = 0; first < count; first += kWideLanes) {
    std::uint64_t digitBytes;
    const __m512i chars = Gather(bytes, startAt, endAt, laneNumbers, backOffsets, first, digitBytes);
    const std::uint64_t pointBytes = _mm512_cmpeq_epi8_mask(chars, _mm512_set1_epi8('.'));
    const std::uint64_t minusBytes = _mm512_cmpeq_epi8_mask(chars, _mm512_set1_epi8('-'));

    const std::size_t lanes = count - first < kWideLanes ? count - first : kWideLanes;
    std::uint64_t moved = 0;  // the bytes at or before each lane's point
    long long decimals[kWideLanes] = {};
    unsigned negative = 0;
    for (std::size_t lane = 0; lane < lanes; ++lane) {
      const auto shift = static_cast<unsigned>(lane * kWideLaneBytes);
      const std::uint64_t point = pointBytes >> shift & kWideLaneBits;
      if ((point & (point - 1)) != 0 || (digitBytes >> shift & kWideLaneBits) == 0) return false;
      if (point != 0) {
        decimals[lane] = kWideLaneBytes - 1 - __builtin_ctzll(point);
        moved |= ((point << 1) - 1) << shift;
      }
      // Each half of the lane carries the sign, so that the even one has it.
      if ((minusBytes >> shift & kWideLaneBits) != 0) negative |= 1u << (2 * lane);
    }
    const __m512i digits = _mm512_maskz_sub_epi8(digitBytes, chars, _mm512_set1_epi8('0'));
    // Byte j takes byte j - 1 at and before the point; byte 0 then takes index
    // -1, which PSHUFB makes a zero.
    const __m512i shuffle = _mm512_mask_sub_epi8(laneBytes, moved, laneBytes, _mm512_set1_epi8(1));
    const __m512i joined = _mm512_shuffle_epi8(digits, shuffle);
    const __m512i eights = EightDigits(joined);
    // The first eight digits, in the lane's even half, times 10^8, and the last eight.
    const __m512i whole =
        _mm512_add_epi64(_mm512_maskz_mullo_epi64(kAllLanes, eights, _mm512_set1_epi64(kEightDigitScale)),
                         _mm512_bsrli_epi128(eights, kHalfLaneBytes));
    const auto used = static_cast<__mmask8>(kEvenHalves & ((1u << (2 * lanes)) - 1));
    if (_mm512_mask_cmpge_epu64_mask(used, whole, Broadcast(kExactIntegerEnd)) != 0) return false;
    if (!store.Wide(first, lanes, used, whole, decimals, static_cast<__mmask8>(negative))) return false;
  }
  return true;
}

// Where ReadBlock puts a block's tokens: their doubles, from out[0] on.
struct TValueStore {
  double* out;

  // Eight narrow lanes from token `first` on, `lanes` of them used: each lane's
  // digits `whole`, its digits after the point `decimals` (kNoPoint for none), and
  // whether it is `negative`.
  GRIDTALLY_BLOCK_TARGET bool Narrow(std::size_t first, __mmask8 lanes, __m512i whole, __m512i decimals,
                                     __mmask8 negative) const {
    const __m512d powersLow = _mm512_set_pd(1e7, 1e6, 1e5, 1e4, 1e3, 1e2, 1e1, 1e0);
    // Index kNoPoint, a lane without a point, divides by 1.
    const __m512d powersHigh = _mm512_set1_pd(1.0);
    const __m512d divisor = _mm512_permutex2var_pd(powersLow, decimals, powersHigh);
    const __m512d magnitude = _mm512_div_pd(_mm512_cvtepu64_pd(whole), divisor);
    const __m512i value = _mm512_mask_or_epi64(_mm512_castpd_si512(magnitude), negative, _mm512_castpd_si512(magnitude),
                                               Broadcast(kSignBit));
    _mm512_mask_storeu_pd(out + first, lanes, _mm512_castsi512_pd(value));
    return true;
  }

  // Four wide lanes from token `first` on, `lanes` of them used, their values
  // formed in the even halves (`used`); `negative` marks even halves.
  GRIDTALLY_BLOCK_TARGET bool Wide(std::size_t first, std::size_t lanes, __mmask8 /*used*/, __m512i whole,
                                   const long long (&decimals)[kWideLanes], __mmask8 negative) const {
    const __m512d powersLow = _mm512_set_pd(1e7, 1e6, 1e5, 1e4, 1e3, 1e2, 1e1, 1e0);
    const __m512d powersHigh = _mm512_set_pd(1e15, 1e14, 1e13, 1e12, 1e11, 1e10, 1e9, 1e8);
    const __m512i powers = _mm512_set_epi64(0, decimals[3], 0, decimals[2], 0, decimals[1], 0, decimals[0]);
    const __m512d divisor = _mm512_permutex2var_pd(powersLow, powers, powersHigh);
    const __m512d magnitude = _mm512_div_pd(_mm512_cvtepu64_pd(whole), divisor);
    const __m512i value = _mm512_mask_or_epi64(_mm512_castpd_si512(magnitude), negative, _mm512_castpd_si512(magnitude),
                                               Broadcast(kSignBit));
    const __m512d values = _mm512_maskz_compress_pd(kEvenHalves, _mm512_castsi512_pd(value));
    _mm512_mask_storeu_pd(out + first, static_cast<__mmask8>((1u << lanes) - 1), values);
    return true;
  }
};

// Where ReadBlock puts the tokens of a block of plain decimals: each one's digits
// as a signed integer, from digits[0] on, its digits after the point, from
// decimals[0] on, and the zeros with a '-' as bits of `negativeZeros` (the
// integer 0 has no sign). Refuses a block with digits of
// TPlainDecimal::kDigitsEnd or more.
struct TDigitsStore {
  std::int64_t* digits;
  int* decimals;
  std::uint32_t* negativeZeros;

  GRIDTALLY_BLOCK_TARGET bool Narrow(std::size_t first, __mmask8 lanes, __m512i whole, __m512i decimalsIndex,
                                     __mmask8 negative) const {
    // Eight digits lie below kDigitsEnd.
    const __mmask8 zeros = _mm512_mask_cmpeq_epu64_mask(lanes, whole, _mm512_setzero_si512());
    *negativeZeros |= static_cast<std::uint32_t>(zeros & negative) << first;
    const __m512i signedWhole = _mm512_mask_sub_epi64(whole, negative, _mm512_setzero_si512(), whole);
    const __m512i places =
        _mm512_maskz_mov_epi64(_mm512_cmpneq_epu64_mask(decimalsIndex, Broadcast(kNoPoint)), decimalsIndex);
    _mm512_mask_storeu_epi64(digits + first, lanes, signedWhole);
    _mm512_mask_cvtepi64_storeu_epi32(decimals + first, lanes, places);
    return true;
  }

  GRIDTALLY_BLOCK_TARGET bool Wide(std::size_t first, std::size_t lanes, __mmask8 used, __m512i whole,
                                   const long long (&places)[kWideLanes], __mmask8 negative) const {
    if (_mm512_mask_cmpge_epu64_mask(used, whole, Broadcast(kPlainDigitsEnd)) != 0) return false;
    const __mmask8 zeros = _mm512_mask_cmpeq_epu64_mask(used, whole, _mm512_setzero_si512());
    const __m512i signedWhole = _mm512_mask_sub_epi64(whole, negative, _mm512_setzero_si512(), whole);
    const __m512i compressed = _mm512_maskz_compress_epi64(kEvenHalves, signedWhole);
    _mm512_mask_storeu_epi64(digits + first, static_cast<__mmask8>((1u << lanes) - 1), compressed);
    for (std::size_t lane = 0; lane < lanes; ++lane) {
      decimals[first + lane] = static_cast<int>(places[lane]);
      // Lane l's value is formed in half 2l.
      if ((zeros & negative) >> (2 * lane) & 1u) *negativeZeros |= std::uint32_t{1} << (first + lane);
    }
    return true;
  }
};

GRIDTALLY_BLOCK_TARGET inline std::uint64_t SpaceBytes(__m512i bytes) {
  return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' ')) | ByteRange(bytes, '\t', kLastControlSpace);
}

// A token starts where a byte is no white space and the byte before it is: the
// space mask shifted up one bit, its lowest bit the last of the block before.
GRIDTALLY_BLOCK_TARGET std::size_t CountStarts(const char* p, std::size_t blocks, unsigned& space) {
  assert(space <= 1);
  std::size_t count = 0;
  std::uint64_t before = space;
  for (std::size_t i = 0; i < blocks; ++i, p += TDecimalBlocks::kBlockBytes) {
    const std::uint64_t spaces = SpaceBytes(_mm512_loadu_si512(p));
    count += static_cast<std::size_t>(__builtin_popcountll(~spaces & (spaces << 1 | before)));
    before = spaces >> kLastBit;
  }
  space = static_cast<unsigned>(before);
  return count;
}

template <class Store>
GRIDTALLY_BLOCK_TARGET std::size_t ReadBlock(const char* block, const Store& store, std::size_t& cells) {
  const __m512i bytes = _mm512_loadu_si512(block);
  const std::uint64_t space = SpaceBytes(bytes);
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
  // Bit i of `eight` is set when bytes i to i + 7 all lie in tokens; of `pastNarrow`,
  // i to i + 8 (a token too long for a narrow lane), of `pastWide` i to i + 16.
  std::uint64_t eight = inTokens & inTokens >> 1;
  eight &= eight >> 2;
  eight &= eight >> 4;
  const std::uint64_t pastNarrow = eight & inTokens >> kLaneBytes;
  const std::uint64_t pastWide = eight & eight >> kLaneBytes & inTokens >> kWideLaneBytes;
  if ((inTokens & ~(digits | points | minus)) | (minus & taken & ~starts) | pastWide) return 0;
  const std::size_t count = static_cast<std::size_t>(__builtin_popcountll(ends));
  assert(count == static_cast<std::size_t>(__builtin_popcountll(starts)) && count <= TDecimalBlocks::kMaxTokens);
  const __m512i positions =
      _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40,
                      39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                      15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m512i startAt = _mm512_maskz_compress_epi8(starts, positions);
  const __m512i endAt = _mm512_maskz_compress_epi8(ends, positions);
  const bool read = pastNarrow == 0 ? ReadNarrowTokens(bytes, startAt, endAt, count, store)
                                    : ReadWideTokens(bytes, startAt, endAt, count, store);
  if (!read) return 0;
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
  return ReadBlock(block, TValueStore{out}, cells);
}

std::size_t TDecimalBlocks::ReadDigits(const char* block, std::int64_t* digits, int* decimals,
                                       std::uint32_t& negativeZeros, std::size_t& cells) {
  assert(Available());
  static_assert(kMaxTokens <= 32, "a bit of 32 for each token");
  negativeZeros = 0;
  return ReadBlock(block, TDigitsStore{digits, decimals, &negativeZeros}, cells);
}

std::size_t TDecimalBlocks::CountTokenStarts(const char* p, std::size_t blocks, unsigned& space) {
  assert(Available());
  return CountStarts(p, blocks, space);
}

#else

bool TDecimalBlocks::Available() { return false; }

std::size_t TDecimalBlocks::Read(const char*, double*, std::size_t&) {
  assert(false && "no vector reading in this build");
  return 0;
}

std::size_t TDecimalBlocks::ReadDigits(const char*, std::int64_t*, int*, std::uint32_t&, std::size_t&) {
  assert(false && "no vector reading in this build");
  return 0;
}

std::size_t TDecimalBlocks::CountTokenStarts(const char*, std::size_t, unsigned&) {
  assert(false && "no vector counting in this build");
  return 0;
}

#endif
