/*
 * Reads a grid of cells from a named file, standard input or a caller's byte source, and writes
 * one. A TReader reads the header once, in Start, and keeps where the cells begin. ReadRows and
 * ReadCells then hand out the next cells in order, counting them in MbrCellsRead. A single request
 * for every cell of a plain regular file is read in parts by TGridFileCells; other requests go
 * through the scanner. Any failure marks the reader as failed, so later reads throw. Write checks
 * the header, then writes the text, through gzip when the name asks for it.
 */
#include "TGridCells.h"

#include <cmath>
#include <istream>
#include <string_view>
#include <utility>

#include "TByteSource.h"
#include "TDescriptorSource.h"
#include "TGeneralFormatter.h"
#include "TGridDialect.h"
#include "TGridFault.h"
#include "TGridFileCells.h"
#include "TGridInput.h"
#include "TGridScanner.h"
#include "TGridStart.h"
#include "TGridWriter.h"
#include "TGzipSink.h"
#include "TMap.h"
#include "TOutputFile.h"
#include "TTaskGroup.h"

static_assert(TGridCells::kHardwareThreads == TTaskGroup::kHardwareThreads, "one count stands for the machine's");

namespace {
const char* const kRowsOutOfRange = "Rows are out of range in TGridCells::TReader::ReadRows";
const char* const kReaderFailed = "The reader has failed in TGridCells::TReader::ReadRows";
const char* const kCellsOutOfRange = "Cells are out of range in TGridCells::TReader::ReadCells";
const char* const kCellReaderFailed = "The reader has failed in TGridCells::TReader::ReadCells";
const char* const kUnequalCellSides = "Cell sides differ in TGridCells::Write";
const char* const kCellSizeNotPositive = "The cell size is not finite and above 0 in TGridCells::Write";
const char* const kCornerNotFinite = "The corner is not finite in TGridCells::Write";
const char* const kDigitsOutOfRange = "Digits are out of range in TGridCells::Write";
const char kValueSeparator = ' ';
}  // namespace

TGridCells::TReader::TReader(const std::string& fileName, THeaderForm form,
                             std::function<void(unsigned long long)> onRead, unsigned threads)
    : MbrThreads(threads) {
  // A file name equal to kStandardInput selects standard input rather than a file of that name.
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
  MbrOnRead = std::move(onRead);
  TGridInput& input = *MbrInput;
  // Each chunk of text the input takes in reports the bytes stored so far to the caller.
  if (MbrOnRead)
    input.Text().OnChunk([this] { MbrOnRead(static_cast<unsigned long long>(MbrInput->StoredBytesRead())); });
  MbrStream = std::make_unique<std::istream>(&input.Text());
  try {
    TGridStart start = TGridStart::Read(input, *MbrStream, form == THeaderForm::Canonical);
    MbrHeader = start.header;
    MbrCellsStart = start.cellsStart;
    MbrFirstCell = std::move(start.firstCell.token);
    MbrFirstCellLine = start.firstCell.line;
    // TGridStart may hand over a scanner it already advanced past the header; otherwise a fresh
    // one starts at the stream's current place.
    MbrScanner = start.scanner ? std::move(start.scanner) : std::make_unique<TGridScanner>(*MbrStream);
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
  MbrScanner.reset();
  // Before any cell is read, a kept first-cell token gives the fault its line; otherwise 0 is
  // passed.
  MbrInput->PlaceFault(fault, cellsRead == 0 && !MbrFirstCell.empty() ? MbrFirstCellLine : 0);
}

// Each cell takes at least one character and a separator, so n cells need at least 2n - 1 bytes.
// For example, 5 bytes left ("1 2 3") hold at most (5 + 1) / 2 = 3 cells. Inputs that are not
// plain regular files cannot be sized, so they pass.
bool TGridCells::TReader::MayHoldAllCells() const {
  if (!MbrInput->IsPlainRegularFile()) return true;
  const long long left = MbrInput->StoredSize() - MbrInput->Source().Start() - MbrCellsStart;
  return MbrHeader.Cells() <= (left + 1) / 2;
}

void TGridCells::TReader::ReadRows(double* cells, long rows) {
  if (MbrFailed) throw kReaderFailed;
  const long long left = MbrHeader.Cells() - MbrCellsRead;
  // The || stops at rows > nrows, so the product is taken only for rows up to nrows.
  if (rows < 0 || rows > MbrHeader.nrows || static_cast<long long>(rows) * MbrHeader.ncols > left)
    throw kRowsOutOfRange;
  ReadNext(cells, static_cast<long long>(rows) * MbrHeader.ncols);
}

void TGridCells::TReader::ReadCells(double* cells, long long count) {
  if (MbrFailed) throw kCellReaderFailed;
  if (count < 0 || count > MbrHeader.Cells() - MbrCellsRead) throw kCellsOutOfRange;
  ReadNext(cells, count);
}

void TGridCells::TReader::ReadNext(double* cells, long long count) {
  const long long first = MbrCellsRead;
  const long long last = first + count;
  if (first == last) return;
  // This route reads from the source at MbrCellsStart, not through the scanner, so it is taken
  // only when no cell has yet been read.
  if (first == 0 && last == MbrHeader.Cells() && MbrInput->IsPlainRegularFile()) {
    ReadInParts(cells);
    MbrCellsRead = last;
    return;
  }
  double* out = cells;
  const TGridDialect::TCellParse parse = TGridFileCells::CellRule(MbrForm, MbrHeader);
  long long cell = first;
  try {
    // The reading of a variant header took the first cell's token.
    if (MbrForm == THeaderForm::Variants && first == 0 && !MbrFirstCell.empty()) {
      *out++ = parse(MbrFirstCell.data(), MbrFirstCell.size(), TCellPlace{});
      cell = 1;
    }
    // The caller's block is taken for a new one, as it mostly is (an array).
    out += MbrScanner->ReadDecimalRange(MbrHeader.ncols, cell, last, TGridScanner::kNoStop, out, parse,
                                        TGridScanner::TOutMemory::Fresh) -
           cell;
  } catch (TGridFault& fault) {
    MbrFailed = true;
    // The scanner was asked for these cells alone; the grid's end falls short of
    // all its cells.
    if (fault.kind == TGridFault::TKind::UnexpectedEnd) fault.cells = MbrHeader.Cells();
    // The cells stored before the fault, plus those read earlier, place it.
    PlaceFault(fault, out - cells + first);
    throw;
  } catch (...) {
    MbrFailed = true;
    throw;
  }
  // The count advances only when every requested cell was read.
  MbrCellsRead = last;
}

void TGridCells::TReader::ReadInParts(double* cells) {
  try {
    TGridFileCells::Read(MbrInput->Source(), MbrHeader, MbrCellsStart, MbrForm,
                         TGridFileCells::TPartition::Automatic(TTaskGroup::Threads(MbrThreads)), MbrOnRead, cells);
  } catch (...) {
    MbrFailed = true;
    throw;
  }
}

void TGridCells::Write(const TGridHeader& header, const double* cells, const std::string& fileName, int digits,
                       const std::function<void()>& step) {
  // Only dx is checked and written as the cell size, so the two sides must be equal.
  if (!header.SquareCells()) throw kUnequalCellSides;
  // What a reader refuses is not written: it would not read back.
  if (!(std::isfinite(header.dx) && header.dx > 0)) throw kCellSizeNotPositive;
  if (!std::isfinite(header.xllcorner) || !std::isfinite(header.yllcorner)) throw kCornerNotFinite;
  // kRoundTrip is accepted outside the formatter's range of precisions.
  if (digits != kRoundTrip && (digits < TGeneralFormatter::kMinPrecision || digits > TGeneralFormatter::kMaxPrecision))
    throw kDigitsOutOfRange;
  TGridHeader written = header;
  // The copy written gets TMap::kDefaultNoData when the header has no no-data value; the caller's
  // header is not changed.
  if (!written.hasNoData) written.nodata = TMap::kDefaultNoData;

  TOutputFile file(fileName);
  std::unique_ptr<TGzipSink> compressed;
  std::unique_ptr<std::ostream> compressedStream;
  if (TGridInput::NamedAsGzip(fileName)) {
    compressed = std::make_unique<TGzipSink>(file.Stream(), fileName);
    compressedStream = std::make_unique<std::ostream>(compressed.get());
    // zlib's failure, thrown by the buffer, is passed on rather than kept as a state.
    compressedStream->exceptions(std::ios_base::badbit);
  }
  std::ostream& text = compressed ? *compressedStream : file.Stream();
  TGridWriter::WriteHeader(text, written, TGridWriter::TTarget::OwnFile);
  static_assert(kRoundTrip == TGridWriter::kRoundTrip, "the writer's round trip is ours");
  TGridWriter::WriteRows(text, cells, header.nrows, header.ncols, kValueSeparator, TGridWriter::TTarget::OwnFile,
                         digits, TGridWriter::kHardwareThreads, step);
  // Finish must come before Close, so that the compressed stream's last output reaches the file
  // first.
  if (compressed) compressed->Finish();
  file.Close();
}
