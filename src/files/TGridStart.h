#pragma once

#include <istream>
#include <memory>

#include "TGridDialect.h"
#include "TGridHeader.h"
#include "TGridScanner.h"

class TGridInput;

// The start of one grid input: its header, read once in the form asked for, and
// where its cells begin. Every reader of an input starts here.
struct TGridStart {
  TGridHeader header;
  // The first cell's token, when the reading of a header variant took it.
  TGridDialect::TFirstCell firstCell;
  // The offset of the first cell's token (or of the white space before it) in
  // the input's text.
  long long cellsStart = 0;
  // The scanner that read a canonical header, to read the cells on; null after a
  // header variant, whose reading left the text at the cells after the first.
  std::unique_ptr<TGridScanner> scanner;

  // Reads the header of `input`, whose text `stream` reads: the canonical six
  // lines, or any header variant. A variant's grid without cells is bounded as
  // the canonical reader bounds it, the fault on the line of the key at fault.
  // Throws the readers' TGridFault.
  static TGridStart Read(TGridInput& input, std::istream& stream, bool canonical);
};
