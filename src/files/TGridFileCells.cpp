#include "TGridFileCells.h"

#include "TDecimalParser.h"
#include "TDescriptorSource.h"
#include "TGridDialect.h"
#include "TGridFault.h"
#include "TGridScanner.h"
#include "TLineEnds.h"

namespace {
using TParse = double (*)(const char*, std::size_t, TCellPlace);

// Reads the part's cells into their places in `cells`; returns the index of the
// first cell not read. Both rules take a decimal as TDecimalParser::Parse reads it
// and only then look further, so the decimal is read here, inline, and the rule
// (a parameter of the template, called directly) is asked only of other texts.
template <TParse Parse>
long long ReadPart(TGridFileParts::TPart& part, double* cells) {
  double* out = cells + part.FirstCell();
  return part.Read([&out](const char* text, std::size_t length, TCellPlace place) {
    if (!TDecimalParser::Parse(text, length, *out)) *out = Parse(text, length, place);
    ++out;
  });
}
}  // namespace

void TGridFileCells::Read(const TDescriptorSource& file, const TGridHeader& header, long long cellsStart,
                          TGridCells::THeaderForm form, const TPartition& partition,
                          const std::function<void(unsigned long long)>& onRead, double* cells) {
  const bool variants = form == TGridCells::THeaderForm::Variants;
  const auto readPart = !variants          ? ReadPart<TGridScanner::ParseCell>
                        : header.nullCells ? ReadPart<TGridDialect::ParseCellOrNull>
                                           : ReadPart<TGridDialect::ParseCell>;
  try {
    TGridFileParts parts(file, header, cellsStart, partition);
    parts.ReadAll(onRead, [cells, readPart](std::size_t, TGridFileParts::TPart& part) { return readPart(part, cells); });
  } catch (TGridFault& fault) {
    TLineEnds::PlaceFault(file, fault);
    throw;
  }
}
