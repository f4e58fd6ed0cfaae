// How far the reader of a grid of short decimals ("3297.84") is from a loop that
// does nothing but find its tokens and turn them into doubles: the library's
// TGridCells::TReader on one thread into a buffer whose pages are already mapped
// (reading a block at a time where TDecimalBlocks is available, token by token
// with GRIDTALLY_NO_AVX512 set),
// beside a bare loop over the whole file held in memory (no reading, no checks of
// any kind, no place kept, tokens of at most eight digits and a point). The bare
// loop finds tokens from a 64-byte space mask (structural indexing) and reads each
// by SWAR, so that no token waits for the one before; it gives the same doubles
// (value / 10^decimals, one rounding), which is checked. Prints the best of the
// repeats, in ns a cell.
//
//   read_bound GRID [REPEATS]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "TGridCells.h"

namespace {
using TClock = std::chrono::steady_clock;

const int kBlockBytes = 64;
const int kWordBytes = 8;
const std::uint64_t kOnes = 0x0101010101010101ULL;
const std::uint64_t kHighBits = 0x8080808080808080ULL;
const std::uint64_t kZeros = 0x3030303030303030ULL;  // "00000000"
const double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// Bit i set where byte i of the block is white space (a byte of at most ' ').
std::uint64_t SpaceMask(const char* block) {
  std::uint64_t mask = 0;
#ifdef __SSE2__
  const int kVectorBytes = 16;
  for (int i = 0; i < kBlockBytes; i += kVectorBytes) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
    // Unsigned bytes up to ' ': those that the least of each and ' ' leaves alone.
    const __m128i space = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(' ')), bytes);
    mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(space))) << i;
  }
#else
  for (int i = 0; i < kBlockBytes; ++i)
    mask |= static_cast<std::uint64_t>(static_cast<unsigned char>(block[i]) <= ' ') << i;
#endif
  return mask;
}

// A token of an optional '-', at most eight digits and at most one point; the
// eight bytes from `text` must be readable.
double ReadShortDecimal(const char* text, unsigned length) {
  const bool negative = *text == '-';
  text += negative;
  unsigned digits = length - negative;
  std::uint64_t word;
  std::memcpy(&word, text, kWordBytes);
  if (digits < kWordBytes) word &= (std::uint64_t{1} << (8 * digits)) - 1;
  const std::uint64_t notPoint = word ^ (kOnes * '.');
  const std::uint64_t points = (notPoint - kOnes) & ~notPoint & kHighBits;
  int decimals = 0;
  if (points != 0) {
    const int point = __builtin_ctzll(points) / 8;
    const std::uint64_t below = (std::uint64_t{1} << (8 * point)) - 1;
    word = (word & below) | ((word >> 8) & ~below);
    --digits;
    decimals = static_cast<int>(digits) - point;
  }
  // The digits moved to the word's high end, '0's before them.
  if (digits < kWordBytes)
    word = word << (8 * (kWordBytes - digits)) | (kZeros & ((std::uint64_t{1} << (8 * (kWordBytes - digits))) - 1));
  word -= kZeros;
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFULL;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFULL;
  word = (word * 10000 + (word >> 32)) & 0xFFFFFFFFULL;
  const double value = static_cast<double>(word) / kPowersOfTen[decimals];
  return negative ? -value : value;
}

// The bare loop over cells [0, size) of `text`, padded with white space beyond.
std::size_t BareLoop(const char* text, std::size_t size, double* out) {
  double* const first = out;
  std::uint64_t spaceBefore = 1;
  std::size_t open = SIZE_MAX;  // the start of a token that runs into the next block
  for (std::size_t b = 0; b < size; b += kBlockBytes) {
    std::uint64_t spaces = SpaceMask(text + b);
    if (size - b < static_cast<std::size_t>(kBlockBytes)) spaces |= ~std::uint64_t{0} << (size - b);
    std::uint64_t starts = ~spaces & (spaces << 1 | spaceBefore);
    std::uint64_t ends = spaces & ~(spaces << 1 | spaceBefore);
    spaceBefore = spaces >> 63;
    if (open != SIZE_MAX && ends != 0) {
      *out++ = ReadShortDecimal(text + open, static_cast<unsigned>(b + __builtin_ctzll(ends) - open));
      ends &= ends - 1;
      open = SIZE_MAX;
    }
    while (starts != 0) {
      const unsigned start = __builtin_ctzll(starts);
      starts &= starts - 1;
      if (ends == 0) {
        open = b + start;
        break;
      }
      *out++ = ReadShortDecimal(text + b + start, __builtin_ctzll(ends) - start);
      ends &= ends - 1;
    }
  }
  return static_cast<std::size_t>(out - first);
}

double Seconds(TClock::time_point from) { return std::chrono::duration<double>(TClock::now() - from).count(); }
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Usage: read_bound GRID [REPEATS]\n");
    return 2;
  }
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 7;
  std::vector<double> cells;
  double reader = 1e9;
  for (int r = 0; r < repeats; ++r) {
    const auto start = TClock::now();
    TGridCells::TReader file(argv[1], TGridCells::THeaderForm::Variants, nullptr, 1);
    cells.resize(static_cast<std::size_t>(file.Header().Cells()));
    file.ReadRows(cells.data(), file.Header().nrows);
    reader = std::min(reader, Seconds(start));
  }

  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  std::string text = whole.str();
  const int kHeaderLines = 6;
  std::size_t cellsStart = 0;
  for (int i = 0; i < kHeaderLines; ++i) cellsStart = text.find('\n', cellsStart) + 1;
  const std::size_t size = text.size() - cellsStart;
  text.append(2 * kBlockBytes, ' ');
  std::vector<double> bare(cells.size() + 1);
  double loop = 1e9;
  std::size_t count = 0;
  for (int r = 0; r < repeats; ++r) {
    const auto start = TClock::now();
    count = BareLoop(text.data() + cellsStart, size, bare.data());
    loop = std::min(loop, Seconds(start));
  }
  const bool same = count == cells.size() && std::memcmp(bare.data(), cells.data(), count * sizeof(double)) == 0;
  const double n = static_cast<double>(cells.size());
  std::printf(
      "%s: %zu cells; TGridCells::TReader, 1 thread: %.2f ns a cell; bare loop: %.2f ns a cell (%.2fx); "
      "same doubles: %s\n",
      argv[1], cells.size(), reader * 1e9 / n, loop * 1e9 / n, reader / loop, same ? "yes" : "no");
  return same ? 0 : 1;
}
