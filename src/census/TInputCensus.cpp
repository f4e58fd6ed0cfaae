#include "TInputCensus.h"

#include <istream>
#include <tuple>

#include "TDecimalBlocks.h"
#include "TGridDialect.h"
#include "TGridFault.h"
#include "TGridInput.h"
#include "TGridScanner.h"
#include "TGridStart.h"
#include "TLenientCellRule.h"
#include "TLineEnds.h"
#include "TTaskGroup.h"

TInputCensus::TInputCensus(const std::string& name, bool strict, const std::function<void(unsigned long long)>& onRead,
                           unsigned threads) {
  const bool standardInput = name == kStandardInput;
  MbrInput = standardInput ? TGridInput::StandardInput(kStandardInputShown) : std::make_unique<TGridInput>(name);
  Count(strict, onRead, threads);
}

TInputCensus::TInputCensus(TByteSource& source, const std::string& shownName, bool strict,
                           const std::function<void(unsigned long long)>& onRead, unsigned threads) {
  MbrInput = std::make_unique<TGridInput>(source, shownName);
  Count(strict, onRead, threads);
}

void TInputCensus::Count(bool strict, const std::function<void(unsigned long long)>& onRead, unsigned threads) {
  TGridInput& input = *MbrInput;
  if (onRead)
    input.Text().OnChunk([&input, onRead] { onRead(static_cast<unsigned long long>(input.StoredBytesRead())); });
  std::istream stream(&input.Text());

  // The header is read once, by the reader of the one dialect asked for; the
  // cells are then read from where it left them.
  TGridStart start = TGridStart::Read(input, stream, strict);
  MbrHeader = start.header;
  std::unique_ptr<TGridScanner>& scanner = start.scanner;
  const TGridDialect::TFirstCell& firstCell = start.firstCell;
  const long long cellsStart = start.cellsStart;
  const TGridHeader& layout = MbrHeader;
  MbrCells = layout.Cells();
  const TCellRule& rule = strict ? TCellRule::Strict() : TLenientCellRule::Rule(layout.nullCells);
  if (MbrCells != 0 && input.IsPlainRegularFile()) {
    // Read again through the same opening, in parts for a large file. The line of
    // a fault is told by counting line ends up to it.
    try {
      MbrParts = std::make_unique<TGridFileCensus>(input.Source(), layout, cellsStart, rule, onRead,
                                                   TGridFileCensus::TPartition::Automatic(threads));
    } catch (TGridFault& fault) {
      if (!strict) TLineEnds::PlaceFault(input.Source(), fault);
      throw;
    }
    return;
  }

  // A grid without cells has an empty census; any other input is read on from
  // where its header ended.
  MbrValues = std::make_unique<TMergedCensus>(1, rule);
  if (MbrCells == 0) return;
  TCellCensus& values = MbrValues->Part(0);
  if (!scanner) scanner = std::make_unique<TGridScanner>(stream);
  values.ExpectCells(MbrCells);
  long long read = 0;
  const auto count = [&values, &read](const char* text, std::size_t length, TCellPlace place) {
    values.AddToken(text, length, place);
    ++read;
  };
  try {
    long long first = 0;
    if (!firstCell.token.empty()) {
      count(firstCell.token.data(), firstCell.token.size(), TCellPlace{});
      first = 1;
    }
    // Blocks of plain decimals are counted by their digits where the blocks run
    // (TCellCensus::AddDecimalBlock), the rest token by token.
    if (TDecimalBlocks::Available())
      scanner->ReadBlockRange(
          layout.ncols, first, MbrCells, TGridScanner::kNoStop,
          [&values, &read, &layout](const char* block, long long cell, std::size_t& cells) {
            const std::size_t taken = values.AddDecimalBlock(block, cell, layout.ncols, cells);
            read += static_cast<long long>(cells);
            return taken;
          },
          count);
    else
      scanner->ReadCellRange(layout.ncols, first, MbrCells, TGridScanner::kNoStop, count);
    // Tokens held by their text are counted now, NaN among them; the sort looks
    // for a stop as the reading does.
    TTaskGroup::TStep step;
    if (onRead) step = [&input, &onRead] { onRead(static_cast<unsigned long long>(input.StoredBytesRead())); };
    values.Finish(threads, step);
  } catch (TGridFault& fault) {
    if (strict) throw;
    scanner.reset();  // leaves the buffer at the scanner's place
    input.PlaceFault(fault, read == 0 && !firstCell.token.empty() ? firstCell.line : 0);
    throw;
  }
}

TInputCensus::~TInputCensus() = default;

long TInputCensus::NaNCount() const { return MbrParts ? MbrParts->NaNCount() : MbrValues->NaNCount(); }
