#include "TChunkBuffer.h"

#include <algorithm>

#include "TByteSource.h"
#include "TMachineWords.h"

namespace {
const char kLineEnd = '\n';

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f'; }

// The line ends in [p, end): a block of bytes at a time, then one at a time.
long long CountLineEnds(const char* p, const char* end) {
  long long count = 0;
  for (; static_cast<std::size_t>(end - p) >= TMachineWords::kBlock; p += TMachineWords::kBlock)
    count += TMachineWords::CountOnes(TMachineWords::EqualMask(p, kLineEnd));
  for (; p < end; ++p) count += *p == kLineEnd;
  return count;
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
