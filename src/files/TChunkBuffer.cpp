#include "TChunkBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "TByteSource.h"

namespace {
// Bytes compared at once.
const std::size_t kBlock = 16;
// Blocks counted in one vector of byte counters before they could overflow.
const std::size_t kMaxBlocksPerSum = 255;
const char kLineEnd = '\n';

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f'; }

using TBytes = unsigned char __attribute__((vector_size(kBlock)));

// The sum of the sixteen byte counters.
std::size_t SumBytes(TBytes counts) {
  std::uint64_t halves[2];
  std::memcpy(halves, &counts, kBlock);
  std::size_t sum = 0;
  for (std::uint64_t h : halves) {
    h = (h & 0x00ff00ff00ff00ffull) + ((h >> 8) & 0x00ff00ff00ff00ffull);
    h = (h & 0x0000ffff0000ffffull) + ((h >> 16) & 0x0000ffff0000ffffull);
    sum += static_cast<std::size_t>((h & 0xffffffffull) + (h >> 32));
  }
  return sum;
}

// Line ends in `blocks` (at most kMaxBlocksPerSum) blocks from p, one byte counter
// per lane: a match compares as all ones, that is -1.
TBytes CountBlocks(const char* p, std::size_t blocks) {
  TBytes lineEnd;
  std::memset(&lineEnd, kLineEnd, kBlock);
  TBytes counts = {};
  for (std::size_t i = 0; i < blocks; ++i, p += kBlock) {
    TBytes bytes;
    std::memcpy(&bytes, p, kBlock);
    counts -= reinterpret_cast<TBytes>(bytes == lineEnd);
  }
  return counts;
}

// The line ends in [p, end): sixteen bytes at a time, then one at a time.
long long CountLineEnds(const char* p, const char* end) {
  std::size_t count = 0;
  while (static_cast<std::size_t>(end - p) >= kBlock) {
    const std::size_t blocks = std::min(kMaxBlocksPerSum, static_cast<std::size_t>(end - p) / kBlock);
    count += SumBytes(CountBlocks(p, blocks));
    p += blocks * kBlock;
  }
  for (; p < end; ++p) count += *p == kLineEnd;
  return static_cast<long long>(count);
}
}  // namespace

TChunkBuffer::TChunkBuffer(TByteSource& source) : MbrSource(source), MbrBuffer(new char[kChunkSize]) {
  setg(MbrBuffer.get(), MbrBuffer.get(), MbrBuffer.get());
}

TChunkBuffer::int_type TChunkBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (MbrEnded) return traits_type::eof();
  const long long lineEnds = CountLineEnds(eback(), egptr());
  const bool endsWithLineEnd = egptr() > eback() ? egptr()[-1] == kLineEnd : MbrEndsWithLineEnd;
  char* const start = MbrBuffer.get();
  std::size_t got = 0;
  // A pipe hands out a little at a time: gather a whole chunk, or the rest.
  for (std::size_t n; got < kChunkSize && (n = MbrSource.Read(start + got, kChunkSize - got)) > 0;) got += n;
  if (MbrOnChunk) MbrOnChunk();
  if (got == 0) {
    // Nothing was read over the last chunk: it stays, to tell its lines.
    MbrEnded = true;
    return traits_type::eof();
  }
  MbrLineEnds += lineEnds;
  MbrEndsWithLineEnd = endsWithLineEnd;
  MbrChunkStart += egptr() - eback();
  setg(start, start, start + got);
  return traits_type::to_int_type(*gptr());
}

long long TChunkBuffer::LineOf(const char* byte) const { return MbrLineEnds + CountLineEnds(eback(), byte) + 1; }

long long TChunkBuffer::LineOfEnd() const {
  const char* last = egptr();
  while (last > eback() && IsSpace(last[-1])) --last;
  if (last > eback()) return LineOf(last - 1);
  // The chunk holds white space only: the last line of what came before it.
  const long long lineEnds = MbrLineEnds + CountLineEnds(eback(), egptr());
  const bool endsWithLineEnd = egptr() > eback() ? egptr()[-1] == kLineEnd : MbrEndsWithLineEnd;
  return std::max(1LL, endsWithLineEnd ? lineEnds : lineEnds + 1);
}
