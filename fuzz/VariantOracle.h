#pragma once

#include <string>
#include <vector>

// An independent reading of the grid header variants and cell forms that
// gridcensus and LoadARCGISFileVariant accept, for the census fuzz target. It is
// written from the documented rules alone and shares no code with the library:
// the text is cut into tokens at white space with the line of each (CR, LF and
// CRLF each end a line), the header is read token by token, and numbers are read
// with strtod.
//
// Where the rules leave a case open (a word of a missing value, or a '#', where
// a key is due in the middle of a line; a token over the length limit that no
// cell needs), the verdict is undecided.
struct TVariantVerdict {
  enum TKind { kUndecided, kCounts, kRefused };
  enum TFault { kNoFault, kHeaderFault, kCellFault, kTooFewCells };

  TKind kind = kUndecided;

  // Whether the header was read without fault; its values below are then set,
  // whether the cells count or not.
  bool headerRead = false;
  long ncols = 0;
  long nrows = 0;
  double xllcorner = 0;  // the south-western corner, a centre moved out by half a cell
  double yllcorner = 0;
  double dx = 0;
  double dy = 0;
  bool hasNoData = false;
  double nodata = 0;
  std::vector<double> cells;  // when kind == kCounts: row by row from the north, as in the text

  // When kind == kRefused.
  TFault fault = kNoFault;
  // The lines any of which the message may name: the fault's own, or when the
  // header holds several faults whose order of checking no rule fixes, each of theirs.
  std::vector<long long> lines;
  // kCellFault: the refused cell, counted from 0 in the order of the text.
  long long cell = 0;
  // kTooFewCells: the cells there are, and the cells the header asks for.
  long long cellsFound = 0;
  long long cellsWanted = 0;
  // A kHeaderFault that may be a grid without cells wider or taller than allowed.
  bool emptyGridTooLarge = false;
  std::string why;  // what the oracle found, for a failure's report

  bool MayName(long long line) const;
};

// Judges the text of one input (decompressed).
TVariantVerdict JudgeVariant(const std::string& text);
