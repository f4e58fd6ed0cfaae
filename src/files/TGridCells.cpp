#include "TGridCells.h"

#include <istream>
#include <string_view>
#include <utility>
#include <vector>

#include "TByteSource.h"
#include "TDescriptorSource.h"
#include "TGeneralFormatter.h"
#include "TGridDialect.h"
#include "TGridFault.h"
#include "TGridInput.h"
#include "TGridScanner.h"
#include "TGridWriter.h"
#include "TMap.h"
#include "TOutputFile.h"
#include "TRoundTripFormatter.h"

namespace {
const char* const kRowsOutOfRange = "Rows are out of range in TGridCells::TReader::ReadRows";
const char* const kReaderFailed = "The reader has failed in TGridCells::TReader::ReadRows";
const char* const kUnequalCellSides = "Cell sides differ in TGridCells::Write";
const char* const kDigitsOutOfRange = "Digits are out of range in TGridCells::Write";
const char kValueSeparator = ' ';
const char kLineEnd = '\n';
}  // namespace

TGridCells::TReader::TReader(const std::string& fileName, THeaderForm form,
                             std::function<void(unsigned long long)> onRead) {
  MbrInput = fileName == kStandardInput ? TGridInput::StandardInput(fileName) : std::make_unique<TGridInput>(fileName);
  Start(form, std::move(onRead));
}

TGridCells::TReader::TReader(TByteSource& source, const std::string& shownName, THeaderForm form,
                             std::function<void(unsigned long long)> onRead) {
  MbrInput = std::make_unique<TGridInput>(source, shownName);
  Start(form, std::move(onRead));
}

TGridCells::TReader::~TReader() = default;

void TGridCells::TReader::Start(THeaderForm form, std::function<void(unsigned long long)> onRead) {
  MbrForm = form;
  TGridInput& input = *MbrInput;
  if (onRead)
    input.Text().OnChunk([&input, onRead] { onRead(static_cast<unsigned long long>(input.StoredBytesRead())); });
  MbrStream = std::make_unique<std::istream>(&input.Text());
  try {
    if (form == THeaderForm::Canonical) {
      MbrScanner = std::make_unique<TGridScanner>(*MbrStream);
      MbrHeader = MbrScanner->ReadHeader();
      MbrCellsStart = MbrScanner->Consumed();
      return;
    }
    TGridDialect::TFirstCell firstCell;
    MbrHeader = TGridDialect::ReadHeader(input.Text(), firstCell);
    MbrCellsStart = input.Text().Offset() - static_cast<long long>(firstCell.token.size());
    MbrFirstCell = std::move(firstCell.token);
    MbrFirstCellLine = firstCell.line;
    try {
      TGridScanner::CheckEmptyGridExtent(MbrHeader);
    } catch (TGridFault& fault) {
      fault.line = fault.key == "ncols" ? MbrHeader.ncolsLine : MbrHeader.nrowsLine;
      throw;
    }
    MbrScanner = std::make_unique<TGridScanner>(*MbrStream);
  } catch (TGridFault& fault) {
    MbrFailed = true;
    PlaceFault(fault, 0);
    throw;
  } catch (...) {
    MbrFailed = true;
    throw;
  }
}

void TGridCells::TReader::PlaceFault(TGridFault& fault, long long cellsRead) {
  // The scanner hands its place back to the buffer, whose lines are counted.
  MbrScanner.reset();
  TChunkBuffer& text = MbrInput->Text();
  fault.offset = text.Offset();
  if (fault.line != 0) return;
  if (cellsRead == 0 && !MbrFirstCell.empty() && fault.kind == TGridFault::TKind::CellNotANumber) {
    fault.line = MbrFirstCellLine;
  } else if (fault.kind == TGridFault::TKind::UnexpectedEnd) {
    fault.line = text.LineOfEnd();
  } else {
    fault.line = text.LineOfNext();
  }
}

bool TGridCells::TReader::MayHoldAllCells() const {
  if (!MbrInput->IsPlainRegularFile()) return true;
  const long long left = MbrInput->StoredSize() - MbrInput->Source().Start() - MbrCellsStart;
  return MbrHeader.Cells() <= (left + 1) / 2;
}

void TGridCells::TReader::ReadRows(double* cells, long rows) {
  if (MbrFailed) throw kReaderFailed;
  if (rows < 0 || rows > MbrHeader.nrows - MbrRowsRead) throw kRowsOutOfRange;
  const long ncols = MbrHeader.ncols;
  const long long first = static_cast<long long>(MbrRowsRead) * ncols;
  const long long last = first + static_cast<long long>(rows) * ncols;
  if (first == last) return;
  double* out = cells;
  const bool variants = MbrForm == THeaderForm::Variants;
  long long cell = first;
  try {
    // The reading of a variant header took the first cell's token.
    if (variants && first == 0 && !MbrFirstCell.empty()) {
      *out++ = TGridDialect::ParseCell(MbrFirstCell.data(), MbrFirstCell.size(), TCellPlace{});
      cell = 1;
    }
    const auto parse = variants ? TGridDialect::ParseCell : TGridScanner::ParseCell;
    MbrScanner->ReadCellRange(ncols, cell, last, TGridScanner::kNoStop,
                              [&out, parse](const char* text, std::size_t length, TCellPlace place) {
                                *out++ = parse(text, length, place);
                              });
  } catch (TGridFault& fault) {
    MbrFailed = true;
    PlaceFault(fault, out - cells + first);
    throw;
  } catch (...) {
    MbrFailed = true;
    throw;
  }
  MbrRowsRead += rows;
}

void TGridCells::Write(const TGridHeader& header, const double* cells, const std::string& fileName, int digits) {
  if (!header.SquareCells()) throw kUnequalCellSides;
  if (digits != kRoundTrip && (digits < TGeneralFormatter::kMinPrecision || digits > TGeneralFormatter::kMaxPrecision))
    throw kDigitsOutOfRange;
  TGridHeader written = header;
  if (!written.hasNoData) written.nodata = TMap::kDefaultNoData;

  TOutputFile file(fileName);
  std::ostream& stream = file.Stream();
  TGridWriter::WriteHeader(stream, written, TGridWriter::TTarget::OwnFile);
  // A row's text is gathered and written at once.
  std::vector<char> line;
  const std::size_t ncols = static_cast<std::size_t>(header.ncols);
  line.reserve(ncols * (TGeneralFormatter::kBufferSize / 2));
  char text[TGeneralFormatter::kBufferSize];
  static_assert(TRoundTripFormatter::kBufferSize == TGeneralFormatter::kBufferSize, "one buffer serves both");
  for (long row = 0; row < header.nrows; ++row) {
    line.clear();
    const double* rowCells = cells + static_cast<std::size_t>(row) * ncols;
    for (std::size_t column = 0; column < ncols; ++column) {
      const std::size_t n = digits == kRoundTrip ? TRoundTripFormatter::Format(rowCells[column], text)
                                                 : TGeneralFormatter::Format(rowCells[column], digits, text);
      line.insert(line.end(), text, text + n);
      line.push_back(kValueSeparator);
    }
    line.push_back(kLineEnd);
    stream.write(line.data(), static_cast<std::streamsize>(line.size()));
  }
  file.Close();
}
