/*
 * Reads a grid input's header in one of two ways: the canonical form through a TGridScanner that
 * is kept to read the cells, or a header variant from the input's text. Either way it records the
 * offset where the cells begin.
 */
#include "TGridStart.h"

#include "TGridFault.h"
#include "TGridInput.h"

namespace {
const char* const kNcols = "ncols";
}  // namespace

TGridStart TGridStart::Read(TGridInput& input, std::istream& stream, bool canonical) {
  TGridStart start;
  if (canonical) {
    start.scanner = std::make_unique<TGridScanner>(stream);
    start.header = start.scanner->ReadHeader();
    start.cellsStart = start.scanner->Consumed();
    return start;
  }
  start.header = TGridDialect::ReadHeader(input.Text(), start.firstCell);
  try {
    TGridScanner::CheckEmptyGridExtent(start.header);
  } catch (TGridFault& fault) {
    fault.line = fault.key == kNcols ? start.header.ncolsLine : start.header.nrowsLine;
    throw;
  }
  // The variant reader has already taken the first cell's token, so that token's length is stepped
  // back from the text's offset.
  start.cellsStart = input.Text().Offset() - static_cast<long long>(start.firstCell.token.size());
  return start;
}
