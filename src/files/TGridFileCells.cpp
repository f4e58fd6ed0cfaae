#include "TGridFileCells.h"

#include "TDescriptorSource.h"
#include "TGridDialect.h"
#include "TGridFault.h"
#include "TGridScanner.h"
#include "TLineEnds.h"

namespace {
// Reads the part's cells into their places in `cells`; returns the index of the
// first cell not read. Every rule takes a decimal as TDecimalParser::Parse reads
// it and only then looks further, so the scanner reads decimals itself and asks
// the rule only of other texts.
long long ReadPart(TGridFileParts::TPart& part, double* cells, TGridDialect::TCellParse rule) {
  return part.ReadDecimals(cells + part.FirstCell(), rule);
}
}  // namespace

TGridDialect::TCellParse TGridFileCells::CellRule(TGridCells::THeaderForm form, const TGridHeader& header) {
  return form == TGridCells::THeaderForm::Variants ? TGridDialect::CellRule(header) : TGridScanner::ParseCell;
}

void TGridFileCells::Read(const TDescriptorSource& file, const TGridHeader& header, long long cellsStart,
                          TGridCells::THeaderForm form, const TPartition& partition,
                          const std::function<void(unsigned long long)>& onRead, double* cells) {
  const TGridDialect::TCellParse rule = CellRule(form, header);
  try {
    TGridFileParts parts(file, header, cellsStart, partition);
    parts.ReadAll(onRead,
                  [cells, rule](std::size_t, TGridFileParts::TPart& part) { return ReadPart(part, cells, rule); });
  } catch (TGridFault& fault) {
    TLineEnds::PlaceFault(file, fault);
    throw;
  }
}
