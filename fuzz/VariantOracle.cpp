#include "VariantOracle.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace {
// The longest token read, in the header as in the cells.
const std::size_t kLongestToken = 1024;
// A grid without cells is at most this wide and tall.
const long kWidestEmptyGrid = 65536;
const double kLargestDimension = 2147483647.0;
const char* const kByteOrderMark = "\xef\xbb\xbf";

struct TToken {
  std::string_view text;
  long long line;
  bool startsLine;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool IsSeparator(char c) { return IsBlank(c) || c == '\r' || c == '\n'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

// The tokens of the text with their lines; `lastLine` is the line of the last
// byte that is not white space (1 for none).
std::vector<TToken> Tokens(std::string_view text, long long& lastLine) {
  std::vector<TToken> tokens;
  long long line = 1;
  bool lineStarted = false;
  lastLine = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      ++line;
      lineStarted = false;
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    tokens.push_back({text.substr(start, i - start), line, !lineStarted});
    lineStarted = true;
    lastLine = line;
  }
  return tokens;
}

// A cell or header number: a decimal (optional sign, digits with an optional
// fraction, optional exponent) that a double holds, or nan, inf or infinity,
// optionally signed, in any case.
bool ReadNumber(std::string_view token, double& value) {
  if (token.empty() || token.size() > kLongestToken) return false;
  if (token.find_first_not_of("0123456789+-.eE") == std::string_view::npos) {
    const std::string text(token);
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
  }
  const bool negative = token[0] == '-';
  const std::string word = Lowered(token.substr(token[0] == '-' || token[0] == '+' ? 1 : 0));
  if (word == "nan") {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (word == "inf" || word == "infinity") {
    value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  return false;
}

// A token that starts as a number does: it starts the cells wherever a key is due.
bool StartsAsNumber(std::string_view token) {
  const char c = token[0];
  double value;
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || ReadNumber(token, value);
}

// A word for a missing or non-finite value: it starts the cells when it starts its line.
bool IsMissingWord(std::string_view token) {
  const std::string word = Lowered(token);
  return word == "null" || word == "na" || word == "n/a" || word == "none" || word.rfind("nan", 0) == 0 ||
         word.rfind("inf", 0) == 0;
}

bool IsKeyText(std::string_view token) {
  return std::all_of(token.begin(), token.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; });
}

enum TKey { kNcols, kNrows, kXCorner, kYCorner, kXCentre, kYCentre, kCellSize, kDx, kDy, kNoData, kKeys };

bool FindKey(std::string_view token, TKey& key) {
  struct TName {
    const char* name;
    TKey key;
  };
  static const TName kNames[] = {
      {"ncols", kNcols},       {"nrows", kNrows},         {"xllcorner", kXCorner}, {"yllcorner", kYCorner},
      {"xllcenter", kXCentre}, {"yllcenter", kYCentre},   {"cellsize", kCellSize}, {"dx", kDx},
      {"dy", kDy},             {"xcellsize", kDx},        {"ycellsize", kDy},      {"nodata_value", kNoData},
      {"nodata", kNoData},
  };
  const std::string lower = Lowered(token);
  for (const TName& n : kNames)
    if (lower == n.name) {
      key = n.key;
      return true;
    }
  return false;
}

TVariantVerdict Undecided(const std::string& why) {
  TVariantVerdict v;
  v.why = why;
  return v;
}

TVariantVerdict Refused(TVariantVerdict::TFault fault, std::vector<long long> lines, const std::string& why) {
  TVariantVerdict v;
  v.kind = TVariantVerdict::kRefused;
  v.fault = fault;
  v.lines = std::move(lines);
  v.why = why;
  return v;
}

bool WholeDimension(double value) { return value >= 0 && value <= kLargestDimension && value == std::floor(value); }
}  // namespace

bool TVariantVerdict::MayName(long long line) const {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TVariantVerdict JudgeVariant(const std::string& bytes) {
  std::string_view text(bytes);
  if (text.rfind(kByteOrderMark, 0) == 0) text.remove_prefix(3);
  long long lastLine = 1;
  const std::vector<TToken> tokens = Tokens(text, lastLine);

  double value[kKeys] = {};
  long long keyLine[kKeys] = {};  // 0: not given
  bool nullCells = false;         // the no-data value was the word "null"
  // Faults of values already read that a reader may check as it goes or at the end.
  std::vector<long long> valueFaults;
  const auto valueFault = [&](TKey key, double v) {
    if ((key == kNcols || key == kNrows) && !WholeDimension(v)) valueFaults.push_back(keyLine[key]);
    if ((key == kCellSize || key == kDx || key == kDy) && !(v > 0)) valueFaults.push_back(keyLine[key]);
    const auto both = [&](TKey a, TKey b) {
      if (keyLine[a] != 0 && keyLine[b] != 0) valueFaults.push_back(std::max(keyLine[a], keyLine[b]));
    };
    if (key == kCellSize || key == kDx) both(kCellSize, kDx);
    if (key == kCellSize || key == kDy) both(kCellSize, kDy);
    if (key == kXCorner || key == kXCentre) both(kXCorner, kXCentre);
    if (key == kYCorner || key == kYCentre) both(kYCorner, kYCentre);
  };
  const auto headerFault = [&](long long line, const std::string& why) {
    std::vector<long long> lines = valueFaults;
    lines.push_back(line);
    return Refused(TVariantVerdict::kHeaderFault, lines, why);
  };

  std::size_t i = 0;
  std::size_t firstCell = tokens.size();
  long long lastHeaderLine = 1;
  const auto skipLine = [&](long long line) {
    while (i < tokens.size() && tokens[i].line == line) ++i;
  };
  while (i < tokens.size()) {
    const TToken& t = tokens[i];
    if (t.startsLine && t.text[0] == '#') {
      skipLine(t.line);
      continue;
    }
    if (StartsAsNumber(t.text) || (t.startsLine && IsMissingWord(t.text))) {
      firstCell = i;
      break;
    }
    if (IsMissingWord(t.text)) return Undecided("a word of a missing value where a key is due, after a value");
    if (t.text[0] == '#') return Undecided("a '#' where a key is due, after a value");
    if (t.text.size() > kLongestToken) return headerFault(t.line, "a header token over the length limit");
    lastHeaderLine = t.line;
    if (!IsKeyText(t.text)) return headerFault(t.line, "neither a key nor a number");
    TKey key;
    if (!FindKey(t.text, key)) {
      skipLine(t.line);  // an unknown key and the rest of its line
      continue;
    }
    if (keyLine[key] != 0) return headerFault(t.line, "a key given twice");
    if (i + 1 == tokens.size() || tokens[i + 1].line != t.line)
      return headerFault(t.line, "a key without a value on its line");
    const TToken& v = tokens[i + 1];
    if (v.text.size() > kLongestToken) return headerFault(v.line, "a header value over the length limit");
    double number;
    if (key == kNoData && Lowered(v.text) == "null") {
      // A grid that writes its no-data cells as "null": those read as NaN.
      number = std::numeric_limits<double>::quiet_NaN();
      nullCells = true;
    } else if (!ReadNumber(v.text, number)) {
      return headerFault(v.line, "a header value that is not a number");
    }
    if (key != kNoData && !std::isfinite(number)) return headerFault(v.line, "a header value that is not finite");
    value[key] = number;
    keyLine[key] = t.line;
    valueFault(key, number);
    i += 2;
  }

  // The header is whole: every fault left may be the one reported.
  std::vector<long long> lines = valueFaults;
  const bool hasCells = firstCell < tokens.size();
  const long long endLine = hasCells ? tokens[firstCell].line : lastHeaderLine;
  const auto missing = [&](TKey key) {
    if (keyLine[key] == 0) {
      lines.push_back(endLine);
      // Without a cell, the end of the header may be told by its last token or
      // by the last line that holds more than white space.
      if (!hasCells) lines.push_back(lastLine);
    }
  };
  missing(kNcols);
  missing(kNrows);
  if (keyLine[kCellSize] == 0) {
    if (keyLine[kDx] == 0 && keyLine[kDy] == 0) missing(kCellSize);
    missing(kDx);
    missing(kDy);
  }
  bool tooLarge = false;
  if (keyLine[kNcols] != 0 && keyLine[kNrows] != 0 && WholeDimension(value[kNcols]) && WholeDimension(value[kNrows]) &&
      (value[kNcols] == 0 || value[kNrows] == 0)) {
    if (value[kNcols] > kWidestEmptyGrid) lines.push_back(keyLine[kNcols]);
    if (value[kNrows] > kWidestEmptyGrid) lines.push_back(keyLine[kNrows]);
    tooLarge = value[kNcols] > kWidestEmptyGrid || value[kNrows] > kWidestEmptyGrid;
  }
  if (!lines.empty()) {
    TVariantVerdict v = Refused(TVariantVerdict::kHeaderFault, lines, "a header fault after its last key");
    v.emptyGridTooLarge = tooLarge;
    return v;
  }

  TVariantVerdict verdict;
  verdict.ncols = static_cast<long>(value[kNcols]);
  verdict.nrows = static_cast<long>(value[kNrows]);
  verdict.dx = keyLine[kCellSize] != 0 ? value[kCellSize] : value[kDx];
  verdict.dy = keyLine[kCellSize] != 0 ? value[kCellSize] : value[kDy];
  verdict.xllcorner = keyLine[kXCentre] != 0 ? value[kXCentre] - verdict.dx / 2 : value[kXCorner];
  verdict.yllcorner = keyLine[kYCentre] != 0 ? value[kYCentre] - verdict.dy / 2 : value[kYCorner];
  verdict.hasNoData = keyLine[kNoData] != 0;
  verdict.nodata = value[kNoData];
  verdict.headerRead = true;

  const long long cells = static_cast<long long>(verdict.ncols) * verdict.nrows;
  if (cells == 0) {
    // The first cell's token is read to end the header, though no cell is wanted.
    if (hasCells && tokens[firstCell].text.size() > kLongestToken)
      return Undecided("a token over the length limit after a grid without cells");
    verdict.kind = TVariantVerdict::kCounts;
    return verdict;
  }
  const auto cellFault = [&](TVariantVerdict::TFault fault, long long line, const std::string& why) {
    TVariantVerdict v = verdict;
    v.kind = TVariantVerdict::kRefused;
    v.fault = fault;
    v.lines = {line};
    v.why = why;
    v.cells.clear();
    return v;
  };
  if (hasCells && tokens[firstCell].text.size() > kLongestToken)
    return cellFault(TVariantVerdict::kHeaderFault, tokens[firstCell].line, "a first cell over the length limit");
  for (long long k = 0; k < cells; ++k) {
    const std::size_t at = firstCell + static_cast<std::size_t>(k);
    if (at >= tokens.size()) {
      TVariantVerdict v = cellFault(TVariantVerdict::kTooFewCells, lastLine, "too few cells");
      v.cellsFound = k;
      v.cellsWanted = cells;
      return v;
    }
    double number;
    if (nullCells && Lowered(tokens[at].text) == "null") {
      number = std::numeric_limits<double>::quiet_NaN();
    } else if (!ReadNumber(tokens[at].text, number)) {
      TVariantVerdict v = cellFault(TVariantVerdict::kCellFault, tokens[at].line, "a cell that is not a number");
      v.cell = k;
      return v;
    }
    verdict.cells.push_back(number);
  }
  verdict.kind = TVariantVerdict::kCounts;
  return verdict;
}
