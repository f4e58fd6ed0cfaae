/*
 * Scans grid text straight out of an istream's get area, reaching its protected pointers through
 * TBufferAccess, and falls back to sgetn into its own buffer when the stream keeps no get area.
 * MbrCur to MbrEnd is the current window. Refill syncs the consumed bytes back into the stream and
 * takes the next window, and NewWindow reports the running total to onRead. On top of this, the
 * header is read key by key with extraction rules of its own, SkipTokens counts token starts to
 * place a part, and ReadDecimalRange parses cells by blocks when TDecimalBlocks is available, else
 * token by token.
 */
#include "TGridScanner.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "TDecimalBlocks.h"
#include "TDecimalParser.h"
#include "TGridFault.h"
#include "TMachineWords.h"
#include "TWriteAhead.h"

namespace {

// Bytes read at a time when the stream's own buffer cannot be read in place.
const std::size_t kOwnBufferSize = 1 << 16;
// The largest window handed to the stream's gbump, which takes an int.
const std::ptrdiff_t kMaxWindow = INT_MAX / 2;

// Reads the get area of any stream buffer in place: the protected members are
// reached through a member pointer taken in a derived class.
struct TBufferAccess : std::streambuf {
  // A pointer to streambuf's protected member, taken inside a class derived from streambuf, can be
  // applied to any streambuf.
  static char* Next(std::streambuf* b) { return (b->*(&TBufferAccess::gptr))(); }
  static char* End(std::streambuf* b) { return (b->*(&TBufferAccess::egptr))(); }
  static void Bump(std::streambuf* b, int n) { (b->*(&TBufferAccess::gbump))(n); }
};

// The canonical header's keys in their order; the no-data key may also be
// written in lower case.
const char* const kNcols = "ncols";
const char* const kNrows = "nrows";
const char* const kXllcorner = "xllcorner";
const char* const kYllcorner = "yllcorner";
const char* const kCellsize = "cellsize";
const char* const kNodata = "NODATA_value";
const char* const kNodataLowerCase = "nodata_value";

[[noreturn]] void ThrowKeyExpected(const char* key) {
  TGridFault fault(TGridFault::TKind::KeyExpected);
  fault.key = key;
  throw fault;
}

[[noreturn]] void ThrowExtentFault(TGridFault::TKind kind, const char* key, long extent) {
  TGridFault fault(kind);
  fault.key = key;
  fault.number = extent;
  throw fault;
}
}  // namespace

TGridScanner::TGridScanner(std::istream& in) : MbrIn(in), MbrBuf(in.rdbuf()) {
  if (MbrBuf == nullptr || !in.good()) {
    MbrFailed = true;
    MbrAtEnd = true;
    return;
  }
  // The remaining size is found by seeking to the end and back. It is stored only when all three
  // seeks succeed and the position is restored.
  const auto here = MbrBuf->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
  if (here != std::streampos(-1)) {
    const auto end = MbrBuf->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    if (end != std::streampos(-1) && MbrBuf->pubseekpos(here, std::ios_base::in) == here && end >= here)
      MbrLngRemaining = static_cast<long long>(end - here);
  }
  MbrCur = TBufferAccess::Next(MbrBuf);
  MbrEnd = TBufferAccess::End(MbrBuf);
  // The window is capped so that the distance later passed to gbump fits its int.
  if (MbrEnd - MbrCur > kMaxWindow) MbrEnd = MbrCur + kMaxWindow;
  // The first window is counted here without calling onRead.
  MbrBytesSeen = static_cast<unsigned long long>(MbrEnd - MbrCur);
}

TGridScanner::~TGridScanner() { Sync(); }

void TGridScanner::Sync() {
  if (MbrUsingOwnBuffer || MbrBuf == nullptr) return;
  const char* next = TBufferAccess::Next(MbrBuf);
  // Advances the stream's get pointer over what the scanner consumed, then empties the window at
  // that place. The next Peek then refills, and the stream itself stands right after the consumed
  // bytes, as it does on destruction.
  if (MbrCur != nullptr && MbrCur > next) TBufferAccess::Bump(MbrBuf, static_cast<int>(MbrCur - next));
  MbrCur = MbrEnd = TBufferAccess::Next(MbrBuf);
}

bool TGridScanner::Refill() {
  if (MbrAtEnd) return false;
  if (!MbrUsingOwnBuffer) {
    Sync();
    // sgetc may underflow to load the next bytes into the get area, which is then read in place.
    if (MbrBuf->sgetc() == std::char_traits<char>::eof()) {
      MbrAtEnd = true;
      MbrIn.setstate(std::ios_base::eofbit);
      return false;
    }
    MbrCur = TBufferAccess::Next(MbrBuf);
    MbrEnd = TBufferAccess::End(MbrBuf);
    if (MbrEnd - MbrCur > kMaxWindow) MbrEnd = MbrCur + kMaxWindow;
    if (MbrCur < MbrEnd) return NewWindow();
    // A stream without a readable get area: read through a buffer of our own.
    MbrUsingOwnBuffer = true;
    MbrOwnBuffer.reset(new char[kOwnBufferSize]);
  }
  const std::streamsize got = MbrBuf->sgetn(MbrOwnBuffer.get(), kOwnBufferSize);
  if (got <= 0) {
    MbrAtEnd = true;
    MbrIn.setstate(std::ios_base::eofbit);
    return false;
  }
  MbrCur = MbrOwnBuffer.get();
  MbrEnd = MbrCur + got;
  return NewWindow();
}

bool TGridScanner::NewWindow() {
  MbrBytesSeen += static_cast<unsigned long long>(MbrEnd - MbrCur);
  if (MbrOnRead) MbrOnRead(MbrBytesSeen);
  return true;
}

void TGridScanner::TakeLongToken(const char*& text, std::size_t& length, const char* start, TCellPlace place) {
  // The token runs up to the window's end, so its head is copied into MbrScratch and the rest is
  // appended across refills until a space or the end of input. The length is checked each round,
  // so at most one window beyond kMaxTokenLength is gathered before CellTooLong.
  MbrScratch.assign(start, MbrEnd);
  MbrCur = MbrEnd;
  for (;;) {
    if (MbrScratch.size() > kMaxTokenLength) ThrowTooLong(place);
    if (!Refill()) break;
    const char* p = MbrCur;
    while (p < MbrEnd && !IsSpace(*p)) ++p;
    MbrScratch.append(MbrCur, p);
    MbrCur = p;
    if (p < MbrEnd) break;
  }
  if (MbrScratch.size() > kMaxTokenLength) ThrowTooLong(place);
  text = MbrScratch.data();
  length = MbrScratch.size();
}

long long TGridScanner::ReadDecimalRange(long ncols, long long first, long long last, long long stop, double* out,
                                         TCellParse rule, TOutMemory memory) {
  // Blocks and tokens are read in file order, each cell's value after the last.
  double* next = out;
  // Fresh memory spans last - first doubles, one per cell of the range.
  const std::size_t fresh = memory == TOutMemory::Fresh ? static_cast<std::size_t>(last - first) : 0;
  TWriteAhead ahead(out, fresh * sizeof(double));
  const auto readToken = [&next, &ahead, rule](const char* text, std::size_t length, TCellPlace place) {
    ahead.Reach(next);
    // A token the decimal parser rejects gets its value from rule.
    if (!TDecimalParser::Parse(text, length, *next)) *next = rule(text, length, place);
    ++next;
  };
  if (!TDecimalBlocks::Available()) return ReadCellRange(ncols, first, last, stop, readToken);
  return ReadBlockRange(
      ncols, first, last, stop,
      [&next, &ahead](const char* block, long long, std::size_t& cells) {
        ahead.Reach(next);
        // TDecimalBlocks::Read sets cells to how many cells it parsed; next advances by that many,
        // and the bytes it took are returned.
        const std::size_t taken = TDecimalBlocks::Read(block, next, cells);
        next += cells;
        return taken;
      },
      readToken);
}

long long TGridScanner::SkipTokens(long long stop, long long limit) {
  long long count = 0;
  unsigned space = 1;  // whether the byte before the current place ends no token
  for (;;) {
    if (MbrCur == MbrEnd && !Refill()) return count;
    // Only bytes before stop, counted from the scanner's start, are examined; an end of input
    // before stop returns the count so far.
    const long long left = stop - Consumed();
    if (left <= 0) break;
    const char* const end = MbrCur + std::min<long long>(left, MbrEnd - MbrCur);
    const char* p = MbrCur;
    if (TDecimalBlocks::Available()) {
      const auto vectors = static_cast<std::size_t>(end - p) / TDecimalBlocks::kBlockBytes;
      count += static_cast<long long>(TDecimalBlocks::CountTokenStarts(p, vectors, space));
      p += vectors * TDecimalBlocks::kBlockBytes;
    }
    const auto blocks = static_cast<std::size_t>(end - p) / TMachineWords::kBlock;
    count += static_cast<long long>(TMachineWords::CountTokenStarts(p, blocks, space));
    for (p += blocks * TMachineWords::kBlock; p < end; ++p) {
      const unsigned next = IsSpace(*p);
      // A token starts where a non-space follows a space. Because space starts as 1, a token at
      // the current place counts; for example, "1 22 3" counts 3.
      count += space & (next ^ 1u);
      space = next;
    }
    MbrCur = end;
    // Once the grid's last cell is reached, later bytes need no counting, and the count is capped
    // at limit.
    if (count >= limit) return limit;
  }
  // Here stop fell inside a token that was counted, so that token belongs to the earlier part. Its
  // rest is skipped, so this part begins at the next token.
  if (space == 0) {
    int c;
    while ((c = Peek()) >= 0 && !IsSpace(static_cast<char>(c))) Advance();
  }
  return count;
}

void TGridScanner::ThrowUnexpectedEnd(long long cell, long long cells, TCellPlace place) {
  TGridFault fault(TGridFault::TKind::UnexpectedEnd);
  fault.number = cell;
  fault.cells = cells;
  fault.place = place;
  throw fault;
}

void TGridScanner::ThrowTooLong(TCellPlace place) {
  TGridFault fault(TGridFault::TKind::CellTooLong);
  fault.place = place;
  throw fault;
}

// The fault is built apart, so that reading a number sets up nothing for it.
void TGridScanner::ThrowNotANumber(const char* text, std::size_t length, TCellPlace place) {
  TGridFault fault(TGridFault::TKind::CellNotANumber);
  fault.place = place;
  fault.token.assign(text, std::min(length, kMaxTokenLength));
  throw fault;
}

double TGridScanner::ParseCell(const char* text, std::size_t length, TCellPlace place) {
  double value;
  if (!TDecimalParser::Parse(text, length, value)) ThrowNotANumber(text, length, place);
  return value;
}

int TGridScanner::Peek() {
  if (MbrCur == MbrEnd && !Refill()) return -1;
  // The byte is returned as unsigned, so only the end of input gives -1.
  return static_cast<unsigned char>(*MbrCur);
}

void TGridScanner::Advance() { ++MbrCur; }

// Reads a white-space-delimited word; an over-long word is left unread beyond
// the limit, since it cannot match any key. Returns false when the read fails.
bool TGridScanner::ReadWord(std::string& word) {
  word.clear();
  if (MbrFailed) return false;
  SkipSpace();
  int c;
  while ((c = Peek()) >= 0 && !IsSpace(static_cast<char>(c))) {
    if (word.size() == kMaxTokenLength) return true;
    word += static_cast<char>(c);
    Advance();
  }
  // An empty word means end of input or a failed stream, and it turns every later read into a
  // no-op.
  if (word.empty()) MbrFailed = true;
  return !MbrFailed;
}

// The integer extraction: an optional sign and decimal digits, stopping at the
// first other character; no digits, or a value outside 32 bits, fails.
void TGridScanner::ReadInteger(long& value) {
  if (MbrFailed) return;
  SkipSpace();
  std::string text;
  int c = Peek();
  if (TLexicalRules::IsSign(c)) {
    text += static_cast<char>(c);
    Advance();
  }
  std::size_t digits = 0;
  // At most kMaxTokenLength + 1 characters are gathered, which is enough to tell that the token is
  // too long.
  while (TLexicalRules::IsDigit(c = Peek()) && text.size() <= kMaxTokenLength) {
    text += static_cast<char>(c);
    Advance();
    ++digits;
  }
  if (digits == 0 || text.size() > kMaxTokenLength) {
    MbrFailed = true;
    return;
  }
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  // Example: "2147483648" parses but exceeds INT32_MAX and fails, while "-12x" gives -12 and
  // leaves x unread.
  if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) {
    MbrFailed = true;
    return;
  }
  value = static_cast<long>(parsed);
}

// The floating-point extraction: it gathers a sign, digits, one decimal point
// and, after a digit, one exponent with its sign and digits; what it gathered
// must then read wholly as a number, and an overflow fails.
void TGridScanner::ReadReal(double& value) {
  if (MbrFailed) return;
  SkipSpace();
  std::string text;
  bool mantissaDigits = false;
  bool point = false;
  bool exponent = false;
  int c = Peek();
  if (TLexicalRules::IsSign(c)) {
    text += static_cast<char>(c);
    Advance();
  }
  while ((c = Peek()) >= 0 && text.size() <= kMaxTokenLength) {
    if (TLexicalRules::IsDigit(c)) {
      // Digits after the exponent letter do not count as mantissa digits, so an exponent needs a
      // digit before it. For example, "12.5e-3x" gathers "12.5e-3", while ".e5" stops at the e.
      mantissaDigits = mantissaDigits || !exponent;
    } else if (c == '.' && !point && !exponent) {
      point = true;
    } else if ((c == 'e' || c == 'E') && mantissaDigits && !exponent) {
      exponent = true;
      text += static_cast<char>(c);
      Advance();
      c = Peek();
      // After the exponent letter, a sign is appended below, and any other character is looked at
      // again from the top of the loop.
      if (!TLexicalRules::IsSign(c)) continue;
    } else {
      break;
    }
    text += static_cast<char>(c);
    Advance();
  }
  if (text.size() > kMaxTokenLength || !TDecimalParser::Parse(text.data(), text.size(), value)) MbrFailed = true;
}

TGridHeader TGridScanner::ReadHeader() {
  TGridHeader header;
  std::string key;
  // Each value is read before its key is checked. Once a read fails, later reads do nothing and
  // leave the key empty, so the next key check throws KeyExpected.
  ReadWord(key);
  ReadInteger(header.ncols);
  if (key != kNcols) ThrowKeyExpected(kNcols);
  ReadWord(key);
  ReadInteger(header.nrows);
  if (key != kNrows) ThrowKeyExpected(kNrows);
  ReadWord(key);
  ReadReal(header.xllcorner);
  if (key != kXllcorner) ThrowKeyExpected(kXllcorner);
  ReadWord(key);
  ReadReal(header.yllcorner);
  if (key != kYllcorner) ThrowKeyExpected(kYllcorner);
  ReadWord(key);
  ReadReal(header.dx);
  // A single cellsize gives square cells.
  header.dy = header.dx;
  if (key != kCellsize) ThrowKeyExpected(kCellsize);
  ReadWord(key);
  if (key != kNodata && key != kNodataLowerCase) ThrowKeyExpected(kNodata);
  ReadReal(header.nodata);
  header.hasNoData = true;
  // Only a failure of the no-data value's own read is left for this check, since no key comes
  // after it.
  if (MbrFailed) {
    TGridFault fault(TGridFault::TKind::NumberExpected);
    fault.key = key;
    throw fault;
  }

  if (header.ncols < 0) ThrowExtentFault(TGridFault::TKind::NegativeExtent, kNcols, header.ncols);
  if (header.nrows < 0) ThrowExtentFault(TGridFault::TKind::NegativeExtent, kNrows, header.nrows);
  CheckEmptyGridExtent(header);
  return header;
}

void TGridScanner::CheckEmptyGridExtent(const TGridHeader& header) {
  if (header.Cells() != 0) return;
  // Example: an ncols of 0 with an nrows above kMaxEmptyGridExtent throws EmptyGridTooLarge naming
  // nrows, although the grid has no cells.
  for (const auto& [name, extent] : {std::make_pair(kNcols, header.ncols), std::make_pair(kNrows, header.nrows)})
    if (extent > kMaxEmptyGridExtent) ThrowExtentFault(TGridFault::TKind::EmptyGridTooLarge, name, extent);
}
