#include "TInputCensus.h"

#include <cstring>
#include <istream>
#include <new>
#include <tuple>

#include "TGridDialect.h"
#include "TGridInput.h"
#include "TGridScanner.h"
#include "TLenientCellRule.h"
#include "TLineFault.h"

namespace {
// The canonical reader's messages about cells start so; the name and line that
// gridcensus puts in front say the same.
const char kFormatError[] = "File format error: ";

std::string Placed(const std::string& shown, long long line, const std::string& what) {
  return shown + ":" + std::to_string(line) + ": " + what;
}

std::string WithoutFormatError(const char* message) {
  const std::size_t n = sizeof kFormatError - 1;
  return std::strncmp(message, kFormatError, n) == 0 ? std::string(message + n) : std::string(message);
}
}  // namespace

TInputCensus::TInputCensus(const std::string& name, bool strict,
                           const std::function<void(unsigned long long)>& onRead) {
  const bool standardInput = name == kStandardInput;
  const std::string shown = standardInput ? kStandardInputShown : name;
  MbrInput = standardInput ? TGridInput::StandardInput(shown) : std::make_unique<TGridInput>(name);
  TGridInput& input = *MbrInput;
  if (onRead)
    input.Text().OnChunk([&input, onRead] { onRead(static_cast<unsigned long long>(input.StoredBytesRead())); });
  std::istream stream(&input.Text());
  std::unique_ptr<TGridScanner> scanner;
  std::string firstCell;
  long long firstCellLine = 0;
  long ncols = 0;
  if (strict) {
    scanner = std::make_unique<TGridScanner>(stream);
    const TGridHeader h = scanner->ReadHeader();
    ncols = h.ncols;
    MbrCells = h.Cells();
    MbrDx = MbrDy = h.cellsize;
    MbrHasNoData = true;
    MbrNoData = h.nodata;
  } else {
    TVariantHeader v;
    try {
      v = TGridDialect::ReadHeader(input.Text());
    } catch (const TLineFault& fault) {
      throw Placed(shown, fault.Line(), fault.What());
    }
    if (v.Cells() == 0) {
      // A grid without cells still names its extent: bounded as the canonical
      // reader bounds it.
      for (const auto& [key, extent, line] : {std::make_tuple("ncols", v.ncols, v.ncolsLine),
                                              std::make_tuple("nrows", v.nrows, v.nrowsLine)})
        if (extent > TGridScanner::kMaxEmptyGridExtent)
          throw Placed(shown, line, TGridScanner::EmptyGridExtentFault(key, extent));
    }
    ncols = v.ncols;
    MbrCells = v.Cells();
    MbrDx = v.dx;
    MbrDy = v.dy;
    MbrHasNoData = v.hasNoData;
    MbrNoData = v.nodata;
    firstCell = v.firstCell;
    firstCellLine = v.firstCellLine;
  }
  const TCellRule& rule = strict ? TCellRule::Strict() : TLenientCellRule::Rule();
  MbrValues = std::make_unique<TCellCensus>(rule);
  if (MbrCells == 0) return;

  if (input.IsPlainRegularFile()) {
    try {
      MbrCanonical = std::make_unique<TGridFileCensus>(input.Source(), onRead);
      return;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
      // A file beyond the canonical reader is read once more; the strict reading
      // has no more to try.
      if (strict) throw;
    }
    // The cells after a header of other keys, from the first cell's token on,
    // in two parts for a large file. A fault is left to the reading below,
    // which tells its line.
    try {
      TGridHeader layout;
      layout.ncols = ncols;
      layout.nrows = MbrCells / ncols;
      const long long cellsStart = input.Text().Offset() - static_cast<long long>(firstCell.size());
      MbrParts = std::make_unique<TGridFileCensus>(input.Source(), layout, cellsStart, rule, onRead);
      return;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
    }
  }

  if (!scanner) scanner = std::make_unique<TGridScanner>(stream);
  MbrValues->ExpectCells(MbrCells);
  long long read = 0;
  const auto count = [this, &read](const char* text, std::size_t length, TCellPlace place) {
    MbrValues->AddToken(text, length, place);
    ++read;
  };
  try {
    long long first = 0;
    if (!firstCell.empty()) {
      count(firstCell.data(), firstCell.size(), TCellPlace{});
      first = 1;
    }
    scanner->ReadCellRange(ncols, first, MbrCells, TGridScanner::kNoStop, count);
    // Tokens held by their text are counted now, NaN among them.
    MbrValues->Finish();
  } catch (const char* message) {
    if (strict) throw;
    const std::string what = WithoutFormatError(message);
    scanner.reset();  // leaves the buffer at the scanner's place
    if (read == 0 && !firstCell.empty()) throw Placed(shown, firstCellLine, what);
    if (what.size() == std::strlen(message))
      throw Placed(shown, input.Text().LineOfEnd(),
                   "the grid ends after " + std::to_string(read) + " of its " + std::to_string(MbrCells) + " cells");
    throw Placed(shown, input.Text().LineOfNext(), what);
  }
}

TInputCensus::~TInputCensus() = default;

long TInputCensus::NaNCount() const {
  if (MbrParts) return MbrParts->NaNCount();
  return MbrValues ? MbrValues->NaNCount() : 0;
}
