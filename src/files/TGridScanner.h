#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <string>

#include "TCellPlace.h"
#include "TDecimalBlocks.h"
#include "TGridHeader.h"
#include "TLexicalRules.h"
#include "TMachineWords.h"

// Reads an ASCII grid from a stream: the header with the number rules of the
// stream extraction operators (a failed read makes every later read fail, so a
// malformed value shows up as the next key's mismatch), then the cell values as
// tokens separated by white space. Tokens are handed out as views into the
// stream's own buffer, so the cells are never copied on the way.
//
// The stream is left just after the last token read.
class TGridScanner {
 public:
  // The longest key or number accepted; anything longer is refused at once.
  static constexpr std::size_t kMaxTokenLength = 1024;
  // A grid without cells still gets axes with a point per column and row; this
  // bounds what such a header can make the reader build.
  static constexpr long kMaxEmptyGridExtent = 1L << 16;
  // A stop beyond any input, for ReadCellRange.
  static constexpr long long kNoStop = ~0ULL >> 1;

  explicit TGridScanner(std::istream& in);
  ~TGridScanner();

  TGridScanner(const TGridScanner&) = delete;
  TGridScanner& operator=(const TGridScanner&) = delete;

  // Reads and checks the six header pairs; a fault throws a TGridFault.
  TGridHeader ReadHeader();

  // Calls sink(text, length, place) for each of the cells [first, last) of a grid
  // of `ncols` columns, in file order, cell i standing at column i % ncols of row
  // i / ncols, and stops before a token that starts `stop` or more bytes into the
  // input (Consumed). Returns the index of the first cell not read. An input that
  // ends early, and a token longer than kMaxTokenLength, throw a TGridFault.
  template <class Sink>
  long long ReadCellRange(long ncols, long long first, long long last, long long stop, Sink&& sink);

  // A rule that reads a cell token into its value, or throws a TGridFault.
  using TCellParse = double (*)(const char* text, std::size_t length, TCellPlace place);

  // What the memory that ReadDecimalRange fills held before: nothing yet (a new
  // array, whose pages are then mapped a stretch ahead of the writer, TWriteAhead),
  // or values already (rows of a vector, zeroed as it grew), where that mapping
  // would only cost a call.
  enum class TOutMemory { Fresh, Written };

  // ReadCellRange with each cell's value stored in order from out[0] (cell
  // `first`): a token is read by TDecimalParser::Parse, and by `rule` when that
  // refuses it. Where TDecimalBlocks is available, blocks of short decimals are
  // read many at a time; a block it leaves goes through ReadCellRange, as do the
  // bytes after it, more of them while each next block tried is left too.
  long long ReadDecimalRange(long ncols, long long first, long long last, long long stop, double* out, TCellParse rule,
                             TOutMemory memory);

  // ReadCellRange that offers `readBlock` the text a block of
  // TDecimalBlocks::kBlockBytes at a time: readBlock(block, cell, cells) reads the
  // tokens that end in the block, cell `cell` the first, sets `cells` to how many
  // and returns the bytes taken (TDecimalBlocks::Read), or 0 to leave the block
  // whole. A block is offered only where the blocks are available, where it
  // starts a token or white space, lies within the window before `stop`, and may
  // hold no cell beyond `last`; the text a block left goes to `sink` token by
  // token, more of it while each next block offered is left too.
  template <class ReadBlock, class Sink>
  long long ReadBlockRange(long ncols, long long first, long long last, long long stop, ReadBlock&& readBlock,
                           Sink&& sink);

  // Counts the tokens that start less than `stop` bytes into the input and moves
  // past them, up to the first token at `stop` or beyond (the rest of a token that
  // crosses `stop` is passed over). Tokens are only counted, not checked. Returns
  // at once when `limit` tokens are counted, with the scanner at no defined place.
  long long SkipTokens(long long stop, long long limit);

  // The bytes of the input taken in since the scanner was made.
  long long Consumed() const { return static_cast<long long>(MbrBytesSeen) - static_cast<long long>(MbrEnd - MbrCur); }

  // Refuses a grid without cells wider or taller than kMaxEmptyGridExtent (a
  // TGridFault); ReadHeader does so for the canonical header.
  static void CheckEmptyGridExtent(const TGridHeader& header);

  // Parses a cell token or throws a TGridFault naming it and its place.
  static double ParseCell(const char* text, std::size_t length, TCellPlace place);

  // Calls onRead(bytes) each time the scanner takes in more of the input, with
  // the number of bytes taken in so far.
  void OnRead(std::function<void(unsigned long long)> onRead) { MbrOnRead = std::move(onRead); }
  // Calls onRead again with the bytes taken in so far, for work done after the
  // reading that looks for a stop (or shows progress) the same way.
  void ReportRead() const {
    if (MbrOnRead) MbrOnRead(MbrBytesSeen);
  }

  // The bytes left in the input when the scanner was made, or -1 when unknown.
  long long RemainingBytes() const { return MbrLngRemaining; }

 private:
  static bool IsSpace(char c) { return TLexicalRules::IsSpace(c); }

  // After a block that is left, ReadBlockRange reads this many bytes token by
  // token, twice as many each time the next block offered is left too, up to
  // kMaxScalarStretch: a grid of long tokens is offered a block once in 64 KB, and
  // one whose long tokens are rare is read by blocks between them.
  static constexpr long long kMinScalarStretch = static_cast<long long>(TDecimalBlocks::kBlockBytes);
  static constexpr long long kMaxScalarStretch = 1LL << 16;

  // Moves to the next token; false at the end of the input.
  bool SkipSpace();
  // Takes the token that starts at the current place.
  void TakeToken(const char*& text, std::size_t& length, TCellPlace place);
  // Takes a token that runs to the end of the window, gathering it across refills.
  void TakeLongToken(const char*& text, std::size_t& length, const char* start, TCellPlace place);
  bool Refill();
  bool NewWindow();
  void Sync();
  [[noreturn]] static void ThrowUnexpectedEnd(long long cell, long long cells, TCellPlace place);
  [[noreturn]] static void ThrowTooLong(TCellPlace place);
  [[noreturn]] static void ThrowNotANumber(const char* text, std::size_t length, TCellPlace place);

  // Header reading, one character at a time.
  int Peek();
  void Advance();
  bool ReadWord(std::string& word);
  void ReadInteger(long& value);
  void ReadReal(double& value);

  std::istream& MbrIn;
  std::streambuf* MbrBuf;
  const char* MbrCur = nullptr;
  const char* MbrEnd = nullptr;
  // Set when the get area of the stream cannot be read in place; bytes then go
  // through this buffer and the stream's position is not kept exactly.
  std::unique_ptr<char[]> MbrOwnBuffer;
  bool MbrUsingOwnBuffer = false;
  bool MbrFailed = false;
  bool MbrAtEnd = false;
  long long MbrLngRemaining = -1;
  std::string MbrScratch;
  unsigned long long MbrBytesSeen = 0;
  std::function<void(unsigned long long)> MbrOnRead;
};

template <class Sink>
long long TGridScanner::ReadCellRange(long ncols, long long first, long long last, long long stop, Sink&& sink) {
  if (first >= last) return first;
  TCellPlace place{static_cast<long>(first % ncols), static_cast<long>(first / ncols)};
  for (long long cell = first; cell < last; ++cell) {
    if (!SkipSpace()) ThrowUnexpectedEnd(cell, last, place);
    if (Consumed() >= stop) return cell;
    const char* text;
    std::size_t length;
    TakeToken(text, length, place);
    sink(text, length, place);
    if (++place.column == ncols) {
      place.column = 0;
      ++place.row;
    }
  }
  return last;
}

template <class ReadBlock, class Sink>
long long TGridScanner::ReadBlockRange(long ncols, long long first, long long last, long long stop,
                                       ReadBlock&& readBlock, Sink&& sink) {
  assert(TDecimalBlocks::Available());
  const auto kBlock = static_cast<std::ptrdiff_t>(TDecimalBlocks::kBlockBytes);
  const auto kBlockTokens = static_cast<long long>(TDecimalBlocks::kMaxTokens);
  long long cell = first;
  long long stretch = kMinScalarStretch;
  while (cell < last) {
    // Whether the first block offered was left: a block read after a block left
    // starts the count again.
    bool leftFirst = false;
    // At the end of the input the token reading below throws.
    if (SkipSpace()) {
      const long long toStop = stop - Consumed();
      if (toStop <= 0) return cell;
      // Blocks within the window that start no token at or beyond `stop`.
      const char* const end = MbrCur + std::min<long long>(MbrEnd - MbrCur, toStop);
      const char* p = MbrCur;
      while (end - p >= kBlock && last - cell >= kBlockTokens) {
        std::size_t cells = 0;
        const std::size_t taken = readBlock(p, cell, cells);
        if (taken == 0) {
          leftFirst = p == MbrCur;
          break;
        }
        p += taken;
        cell += static_cast<long long>(cells);
      }
      MbrCur = p;
    }
    const long long until = std::min(stop, Consumed() + stretch);
    cell = ReadCellRange(ncols, cell, last, until, sink);
    if (until == stop) break;
    stretch = leftFirst ? std::min(2 * stretch, kMaxScalarStretch) : kMinScalarStretch;
  }
  return cell;
}

inline bool TGridScanner::SkipSpace() {
  const char* p = MbrCur;
  for (;;) {
    while (p < MbrEnd && IsSpace(*p)) ++p;
    MbrCur = p;
    if (p < MbrEnd) return true;
    if (!Refill()) return false;
    p = MbrCur;
  }
}

inline void TGridScanner::TakeToken(const char*& text, std::size_t& length, TCellPlace place) {
  const char* const start = MbrCur;
  const char* p = start;
  const char* const end = MbrEnd;
  // The token's end is looked for a block of bytes at a time where a block is left.
  for (;;) {
    if (end - p < static_cast<std::ptrdiff_t>(TMachineWords::kBlock)) {
      while (p < end && !IsSpace(*p)) ++p;
      break;
    }
    const unsigned spaces = TMachineWords::SpaceMask(p);
    if (spaces != 0) {
      p += TMachineWords::LowestOne(spaces);
      break;
    }
    p += TMachineWords::kBlock;
  }
  if (p == end) return TakeLongToken(text, length, start, place);
  length = static_cast<std::size_t>(p - start);
  if (length > kMaxTokenLength) ThrowTooLong(place);
  text = start;
  MbrCur = p;
}
