#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <streambuf>

#include "TLineEnds.h"

class TByteSource;

// A stream buffer that reads a TByteSource in large chunks, for the scanner to
// read in place, and keeps the line number of every byte still in its buffer (CR,
// LF and CRLF each end a line): the line ends of each chunk are counted once, when
// the next chunk replaces it, so telling the line of a byte costs nothing until it
// is asked. A chunk replaces the one before whole: nothing read before a refill
// can be put back.
class TChunkBuffer : public std::streambuf {
 public:
  static constexpr std::size_t kChunkSize = std::size_t{1} << 20;

  // `source` must outlive the buffer.
  explicit TChunkBuffer(TByteSource& source);

  // The line, from 1, of a byte of the current chunk, or of its end.
  long long LineOf(const char* byte) const;
  // The line of the next byte to be read.
  long long LineOfNext() const { return LineOf(gptr()); }
  // The last line of what was read so far that holds more than white space, as
  // far as the current chunk tells (1 for nothing).
  long long LineOfEnd() const;

  // The line of the byte `offset` bytes into the text: a byte of the current
  // chunk, or one before it, which stands on the line the chunk starts with. That
  // holds for a token that runs into the chunk, since a token holds no line end.
  long long LineAtOffset(long long offset) const;

  // The bytes of text before the next byte to be read.
  long long Offset() const { return MbrChunkStart + (gptr() - eback()); }

  // Calls onChunk() after each chunk is read.
  void OnChunk(std::function<void()> onChunk) { MbrOnChunk = std::move(onChunk); }

 protected:
  int_type underflow() override;

 private:
  TByteSource& MbrSource;
  std::unique_ptr<char[]> MbrBuffer;
  // Line ends before the current chunk (CR, LF and CRLF each end a line), and the
  // last byte before it, which tells whether an LF at its start ends a line.
  long long MbrLineEnds = 0;
  char MbrByteBefore = TLineEnds::kNoByte;
  // The bytes of text before the current chunk.
  long long MbrChunkStart = 0;
  bool MbrEnded = false;
  std::function<void()> MbrOnChunk;
};
