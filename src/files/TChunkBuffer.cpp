#include "TChunkBuffer.h"

#include <algorithm>

#include "TByteSource.h"
#include "TLineEnds.h"

TChunkBuffer::TChunkBuffer(TByteSource& source) : MbrSource(source), MbrBuffer(new char[kChunkSize]) {
  setg(MbrBuffer.get(), MbrBuffer.get(), MbrBuffer.get());
}

TChunkBuffer::int_type TChunkBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (MbrEnded) return traits_type::eof();
  const long long lineEnds = TLineEnds::Count(eback(), egptr(), MbrByteBefore);
  const char byteBefore = egptr() > eback() ? egptr()[-1] : MbrByteBefore;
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
  MbrByteBefore = byteBefore;
  MbrChunkStart += egptr() - eback();
  setg(start, start, start + got);
  return traits_type::to_int_type(*gptr());
}

long long TChunkBuffer::LineOf(const char* byte) const {
  return MbrLineEnds + TLineEnds::Count(eback(), byte, MbrByteBefore) + 1;
}

long long TChunkBuffer::LineAtOffset(long long offset) const {
  const long long inChunk = std::clamp(offset - MbrChunkStart, 0LL, static_cast<long long>(egptr() - eback()));
  return LineOf(eback() + inChunk);
}

long long TChunkBuffer::LineOfEnd() const {
  const char* last = egptr();
  while (last > eback() && TLexicalRules::IsSpace(last[-1])) --last;
  if (last > eback()) return LineOf(last - 1);
  // The chunk holds white space only: the last line of what came before it.
  const long long lineEnds = MbrLineEnds + TLineEnds::Count(eback(), egptr(), MbrByteBefore);
  const bool endsWithLineEnd = TLexicalRules::IsLineEnd(egptr() > eback() ? egptr()[-1] : MbrByteBefore);
  return std::max(1LL, endsWithLineEnd ? lineEnds : lineEnds + 1);
}
