#include "TGridDialect.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "TGridFault.h"
#include "TGridScanner.h"
#include "TLexicalRules.h"
#include "TDecimalParser.h"

namespace {
const char kComment = '#';
const unsigned char kByteOrderMark[] = {0xef, 0xbb, 0xbf};
const long kMaxDimension = INT32_MAX;

// The keys read; every other key is passed over.
enum class TKey { Ncols, Nrows, XCorner, YCorner, XCentre, YCentre, CellSize, Dx, Dy, NoData, Count };
struct TKeyName {
  const char* name;
  TKey key;
};
const TKeyName kKeyNames[] = {
    {"ncols", TKey::Ncols},       {"nrows", TKey::Nrows},         {"xllcorner", TKey::XCorner},
    {"yllcorner", TKey::YCorner}, {"xllcenter", TKey::XCentre},   {"yllcenter", TKey::YCentre},
    {"cellsize", TKey::CellSize}, {"dx", TKey::Dx},               {"dy", TKey::Dy},
    {"xcellsize", TKey::Dx},      {"ycellsize", TKey::Dy},        {"nodata_value", TKey::NoData},
    {"nodata", TKey::NoData},
};

using TRules = TLexicalRules;

// A fault of the header, on its line.
[[noreturn]] void ThrowFault(TGridFault::TKind kind, long long line, const std::string& token = std::string(),
                             const char* key = "", const char* otherKey = "") {
  TGridFault fault(kind);
  fault.line = line;
  fault.token = token;
  fault.key = key;
  fault.otherKey = otherKey;
  throw fault;
}

bool StartsWithWord(const std::string& token, const char* word) {
  const std::size_t n = std::char_traits<char>::length(word);
  return token.size() >= n && TRules::SameWord(token.data(), n, word);
}

// The tokens of the header, one at a time, with the line of each.
class THeaderTokens {
 public:
  explicit THeaderTokens(std::streambuf& in) : MbrIn(in) { SkipByteOrderMark(); }

  // The next token, or false at the end of the input. `firstOnLine` tells whether
  // it starts its line. Comment lines are passed over where a line starts.
  bool Next(std::string& token, bool& firstOnLine) {
    int c;
    token.clear();
    if (!MbrPartialMark.empty()) {
      // The bytes of a partial byte-order mark start the first token.
      token.swap(MbrPartialMark);
    } else {
      for (;;) {
        while (TRules::IsBlank(c = MbrIn.sgetc())) MbrIn.sbumpc();
        if (c == std::streambuf::traits_type::eof()) return false;
        if (TRules::IsLineEnd(c)) {
          EndLine();
          continue;
        }
        if (c == kComment && !MbrLineStarted) {
          SkipLine();
          continue;
        }
        break;
      }
    }
    firstOnLine = !MbrLineStarted;
    MbrLineStarted = true;
    while ((c = MbrIn.sgetc()) != std::streambuf::traits_type::eof() && !TRules::IsSpace(c)) {
      if (token.size() == TGridDialect::kMaxTokenLength)
        ThrowFault(TGridFault::TKind::TokenTooLong, MbrLine);
      token += static_cast<char>(c);
      MbrIn.sbumpc();
    }
    return true;
  }

  // Whether the current line holds another token.
  bool MoreOnLine() {
    int c;
    while (TRules::IsBlank(c = MbrIn.sgetc())) MbrIn.sbumpc();
    return c != std::streambuf::traits_type::eof() && !TRules::IsLineEnd(c);
  }

  // Passes over the rest of the current line.
  void SkipLine() {
    int c;
    while ((c = MbrIn.sgetc()) != std::streambuf::traits_type::eof() && !TRules::IsLineEnd(c)) MbrIn.sbumpc();
    if (c != std::streambuf::traits_type::eof()) EndLine();
    MbrLineStarted = false;
  }

  long long Line() const { return MbrLine; }

 private:
  // Takes the line end at the current place: CR, LF, or CR and LF together.
  void EndLine() {
    const int c = MbrIn.sbumpc();
    assert(TRules::IsLineEnd(c));
    if (c == TRules::kCarriageReturn && MbrIn.sgetc() == TRules::kLineFeed) MbrIn.sbumpc();
    ++MbrLine;
    MbrLineStarted = false;
  }

  // Skips a whole mark. The bytes of a partial one are kept to start the first
  // token, which refuses them as no key and no number.
  void SkipByteOrderMark() {
    for (unsigned char b : kByteOrderMark) {
      if (MbrIn.sgetc() != b) return;
      MbrPartialMark += static_cast<char>(MbrIn.sbumpc());
    }
    MbrPartialMark.clear();
  }

  std::streambuf& MbrIn;
  long long MbrLine = 1;
  bool MbrLineStarted = false;
  std::string MbrPartialMark;
};

// Words that stand for a missing cell, and the starts of the words of the
// non-finite values: where a key is due, such a token starts the cells, which
// the cell rule reads ("nan", "inf") or refuses ("null", but in a grid whose
// no-data value it is), never an unknown key.
const char* const kMissingCellWords[] = {"null", "na", "n/a", "none"};
const char* const kNonFiniteWordStarts[] = {"nan", "inf"};

// The no-data value of a grid that writes its no-data cells as this word.
const char* const kNullWord = "null";

bool IsNullWord(const char* text, std::size_t length) { return TRules::SameWord(text, length, kNullWord); }

// A token that starts as a number does, or is one, or spells a missing or
// non-finite value: it starts the cells, where the cell rule reads or refuses it
// ("1e999", "12abc", "null").
bool StartsTheCells(const std::string& token) {
  const char c = token[0];
  double value;
  if (TRules::IsDigit(c) || TRules::IsSign(c) || c == '.' ||
      TGridDialect::ReadNumber(token.data(), token.size(), value))
    return true;
  for (const char* word : kMissingCellWords)
    if (TRules::SameWord(token.data(), token.size(), word)) return true;
  for (const char* start : kNonFiniteWordStarts)
    if (StartsWithWord(token, start)) return true;
  return false;
}

bool FindKey(const std::string& token, TKey& key) {
  for (char c : token)
    if (!TRules::IsLetter(c) && c != '_') return false;
  std::string lower;
  for (char c : token) lower += TRules::Lower(c);
  for (const TKeyName& k : kKeyNames) {
    if (lower == k.name) {
      key = k.key;
      return true;
    }
  }
  key = TKey::Count;
  return true;
}

const char* KeyName(TKey key) {
  for (const TKeyName& k : kKeyNames)
    if (k.key == key) return k.name;
  return "";
}

// The values read, each with the line where its key stood (0 when missing).
struct TValues {
  double value[static_cast<int>(TKey::Count)] = {};
  long long line[static_cast<int>(TKey::Count)] = {};
  bool Has(TKey key) const { return line[static_cast<int>(key)] != 0; }
  double Get(TKey key) const { return value[static_cast<int>(key)]; }
};

long WholeNumber(const TValues& v, TKey key, const std::string& text) {
  const double value = v.Get(key);
  if (!(value >= 0 && value <= kMaxDimension && value == std::floor(value)))
    ThrowFault(TGridFault::TKind::NotWholeNumber, v.line[static_cast<int>(key)], text, KeyName(key));
  return static_cast<long>(value);
}

// A cell's width or height: above 0, so that every edge lies beyond the one
// before it (a value that is not finite was refused as it was read).
void RequirePositiveSize(const TValues& v, TKey key, const std::string& text) {
  if (v.Has(key) && !(v.Get(key) > 0))
    ThrowFault(TGridFault::TKind::NotPositive, v.line[static_cast<int>(key)], text, KeyName(key));
}

// Each of the axes' two ways of giving the corner, or the size, once at most.
void RefuseBoth(const TValues& v, TKey a, TKey b) {
  if (v.Has(a) && v.Has(b))
    ThrowFault(TGridFault::TKind::BothKeys, std::max(v.line[static_cast<int>(a)], v.line[static_cast<int>(b)]),
               std::string(), KeyName(a), KeyName(b));
}
}  // namespace

bool TGridDialect::ReadNumber(const char* text, std::size_t length, double& value) {
  if (TDecimalParser::Parse(text, length, value)) return true;
  const char* word = text;
  const bool negative = TRules::ReadSign(word, text + length);
  const std::size_t wordLength = length - static_cast<std::size_t>(word - text);
  if (TRules::SameWord(word, wordLength, "nan")) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (TRules::SameWord(word, wordLength, "inf") || TRules::SameWord(word, wordLength, "infinity")) {
    value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  return false;
}

double TGridDialect::ParseCell(const char* text, std::size_t length, TCellPlace place) {
  double value;
  if (ReadNumber(text, length, value)) return value;
  // Not a number by any rule: the canonical reader's message says so.
  return TGridScanner::ParseCell(text, length, place);
}

double TGridDialect::ParseCellOrNull(const char* text, std::size_t length, TCellPlace place) {
  return IsNullWord(text, length) ? std::numeric_limits<double>::quiet_NaN() : ParseCell(text, length, place);
}

TGridHeader TGridDialect::ReadHeader(std::streambuf& in, TFirstCell& firstCell) {
  THeaderTokens tokens(in);
  TValues v;
  std::string texts[static_cast<int>(TKey::Count)];
  TGridHeader header;
  firstCell = TFirstCell();
  std::string token;
  bool firstOnLine = false;
  long long endLine = 1;
  while (tokens.Next(token, firstOnLine)) {
    endLine = tokens.Line();
    if (StartsTheCells(token)) {
      // Where a key is due, a number or the word of a missing value starts the
      // cells, on a line of its own or (as the canonical format allows) after the
      // last header value.
      firstCell.token = token;
      firstCell.line = tokens.Line();
      break;
    }
    if (token[0] == kComment) {
      tokens.SkipLine();
      continue;
    }
    TKey key;
    if (!FindKey(token, key)) ThrowFault(TGridFault::TKind::NotAKeyOrNumber, tokens.Line(), token);
    if (key == TKey::Count) {
      tokens.SkipLine();
      continue;
    }
    const int k = static_cast<int>(key);
    if (v.Has(key)) ThrowFault(TGridFault::TKind::KeyTwice, tokens.Line(), token, KeyName(key));
    const long long keyLine = tokens.Line();
    // The value stands on its key's line: the next line may already hold cells.
    if (!tokens.MoreOnLine()) ThrowFault(TGridFault::TKind::KeyWithoutValue, keyLine, token, KeyName(key));
    tokens.Next(token, firstOnLine);
    if (key == TKey::NoData && IsNullWord(token.data(), token.size())) {
      v.value[k] = std::numeric_limits<double>::quiet_NaN();
      header.nullCells = true;
    } else if (!ReadNumber(token.data(), token.size(), v.value[k])) {
      ThrowFault(TGridFault::TKind::ValueNotANumber, tokens.Line(), token, KeyName(key));
    }
    if (key != TKey::NoData && !std::isfinite(v.value[k]))
      ThrowFault(TGridFault::TKind::ValueNotFinite, tokens.Line(), token, KeyName(key));
    v.line[k] = keyLine;
    endLine = tokens.Line();
    texts[k] = token;
  }

  const auto require = [&](TKey key) {
    if (!v.Has(key))
      ThrowFault(TGridFault::TKind::MissingKey, firstCell.token.empty() ? endLine : firstCell.line,
                 std::string(), KeyName(key));
  };
  require(TKey::Ncols);
  require(TKey::Nrows);
  header.ncols = WholeNumber(v, TKey::Ncols, texts[static_cast<int>(TKey::Ncols)]);
  header.nrows = WholeNumber(v, TKey::Nrows, texts[static_cast<int>(TKey::Nrows)]);
  header.ncolsLine = v.line[static_cast<int>(TKey::Ncols)];
  header.nrowsLine = v.line[static_cast<int>(TKey::Nrows)];
  RefuseBoth(v, TKey::CellSize, TKey::Dx);
  RefuseBoth(v, TKey::CellSize, TKey::Dy);
  RefuseBoth(v, TKey::XCorner, TKey::XCentre);
  RefuseBoth(v, TKey::YCorner, TKey::YCentre);
  for (TKey size : {TKey::CellSize, TKey::Dx, TKey::Dy}) RequirePositiveSize(v, size, texts[static_cast<int>(size)]);
  if (v.Has(TKey::CellSize)) {
    header.dx = header.dy = v.Get(TKey::CellSize);
  } else {
    if (!v.Has(TKey::Dx) && !v.Has(TKey::Dy)) require(TKey::CellSize);
    require(TKey::Dx);
    require(TKey::Dy);
    header.dx = v.Get(TKey::Dx);
    header.dy = v.Get(TKey::Dy);
    header.twoSides = true;
  }
  header.xCentred = v.Has(TKey::XCentre);
  header.yCentred = v.Has(TKey::YCentre);
  header.xllcorner = v.Has(TKey::XCentre) ? v.Get(TKey::XCentre) - header.dx / 2 : v.Get(TKey::XCorner);
  header.yllcorner = v.Has(TKey::YCentre) ? v.Get(TKey::YCentre) - header.dy / 2 : v.Get(TKey::YCorner);
  header.hasNoData = v.Has(TKey::NoData);
  header.nodata = v.Get(TKey::NoData);
  return header;
}
