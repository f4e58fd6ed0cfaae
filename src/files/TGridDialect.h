#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

#include "TCellPlace.h"
#include "TGridScanner.h"

// The header of a grid as other programs write it.
struct TVariantHeader {
  long ncols = 0;
  long nrows = 0;
  // The lines of the ncols and nrows keys.
  long long ncolsLine = 0;
  long long nrowsLine = 0;
  // The south-western corner of the grid's outer cell edges: a centre given in
  // the header is moved out by half a cell; a missing corner reads as 0.
  double xllcorner = 0;
  double yllcorner = 0;
  // The cell's width and height: cellsize for both, or dx and dy.
  double dx = 0;
  double dy = 0;
  bool hasNoData = false;
  double nodata = 0;
  // The first cell's token, read to tell where the header ends, not yet checked;
  // empty when the input holds no cell. The cells after it follow in the stream.
  std::string firstCell;
  long long firstCellLine = 0;

  long long Cells() const { return static_cast<long long>(ncols) * nrows; }
};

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
// or yllcenter, nodata_value or nodata. A UTF-8 byte-order mark is skipped; the
// bytes of a partial one start the first token, which is refused.
class TGridDialect {
 public:
  // The longest token accepted in a header, as in the cells.
  static constexpr std::size_t kMaxTokenLength = TGridScanner::kMaxTokenLength;

  // Reads the header from the buffer, up to and including the first cell's token.
  // Throws a TGridFault that says what was wrong on which line.
  static TVariantHeader ReadHeader(std::streambuf& in);

  // Reads a cell token: every form of TNumberText::ParseDecimal, and "nan", "inf"
  // and "infinity", signed, in any letter case, as the IEEE values. Returns false,
  // leaving `value` unspecified, for anything else.
  static bool ReadNumber(const char* text, std::size_t length, double& value);

  // Reads a cell token with ReadNumber or throws the TGridFault of a cell that is
  // not a number, naming the token and its place.
  static double ParseCell(const char* text, std::size_t length, TCellPlace place);
};
