#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

#include "TCellPlace.h"
#include "TGridHeader.h"
#include "TGridScanner.h"

// Reads the header variants of ESRI ASCII grids, and the cell forms that other
// readers accept besides the canonical ones.
//
// The header is the lines before the first line whose first token is a number
// (or starts as one: "1e999" and "12abc" are cells, refused as such), or spells a
// missing or non-finite value: "null", "na", "n/a", "none" and any word that
// starts with "nan" or "inf", in any letter case, which the cell rule then reads
// or refuses. Keys are compared without regard to case and are letters and
// underscores; a line starting with '#' is a comment; unknown keys are passed over
// with the rest of their line. CR, LF and CRLF each end a line. A known key takes
// the next token on its own line as its value; a key with nothing after it on its
// line is refused, since the next line may hold cells. Required: ncols and nrows
// as whole numbers, and the cell size as cellsize, dx and dy, or xcellsize and
// ycellsize, each finite and above 0. Optional: xllcorner or xllcenter, yllcorner
// or yllcenter, nodata_value or nodata; the no-data value "null" (in any letter
// case) reads as NaN, and so do the cells written "null" in that grid alone. A
// UTF-8 byte-order mark is skipped; the bytes of a partial one start the first
// token, which is refused.
class TGridDialect {
 public:
  // The longest token accepted in a header, as in the cells.
  static constexpr std::size_t kMaxTokenLength = TGridScanner::kMaxTokenLength;

  // The first cell's token, which the header's reading takes to tell where the
  // header ends, not yet checked, with its line; empty when the input holds no
  // cell. The cells after it follow in the stream.
  struct TFirstCell {
    std::string token;
    long long line = 0;
  };

  // Reads the header from the buffer, up to and including the first cell's token.
  // A missing corner reads as 0. Throws a TGridFault that says what was wrong on
  // which line.
  static TGridHeader ReadHeader(std::streambuf& in, TFirstCell& firstCell);

  // Reads a cell token: every form of TDecimalParser::Parse, and "nan", "inf"
  // and "infinity", signed, in any letter case, as the IEEE values. Returns false,
  // leaving `value` unspecified, for anything else.
  static bool ReadNumber(const char* text, std::size_t length, double& value);

  // Reads a cell token with ReadNumber or throws the TGridFault of a cell that is
  // not a number, naming the token and its place.
  static double ParseCell(const char* text, std::size_t length, TCellPlace place);

  // The same, with the word "null" (in any letter case) read as NaN: the cell
  // rule of a grid whose no-data value is "null".
  static double ParseCellOrNull(const char* text, std::size_t length, TCellPlace place);

  // A rule that reads a cell token or throws, as the two above.
  using TCellParse = TGridScanner::TCellParse;
  // The cell rule of a grid of this header: ParseCellOrNull where the no-data
  // value was given as "null", ParseCell otherwise.
  static TCellParse CellRule(const TGridHeader& header) { return header.nullCells ? ParseCellOrNull : ParseCell; }
};
