#include "TARCGISFileTools.h"

#include <algorithm>
#include <ios>
#include <istream>
#include <memory>

#include "ReleaseAll.h"
#include "TAxis.h"
#include "TAxisTools.h"
#include "TDescriptorBuffer.h"
#include "TDescriptorSource.h"
#include "TGridDialect.h"
#include "TGridFault.h"
#include "TGridInput.h"
#include "TGridScanner.h"
#include "TGridWriter.h"
#include "TMap.h"
#include "TOutputFile.h"
#include "TPoint.h"

namespace {
// Rows are reserved in full only when the input is known to hold their values;
// otherwise storage grows with the values read.
const std::size_t kCautiousRowReserve = 4096;

const char* const kWriteWithoutAxes = "Map has no axes in TARCGISFileTools::WriteARCGISFile";
const char* const kListWithoutAxes = "Map has no axes in TARCGISFileTools::WriteFileList";
const char* const kListSizes = "Size of map list and filename list do not match in TARCGISFileTools::WriteFileList";
const char kValueSeparator = ' ';
const char* const kStreamReadFailed = "Unable to read the stream in TARCGISFileTools::LoadARCGISFile";
const char* const kVariantStreamReadFailed = "Unable to read the stream in TARCGISFileTools::LoadARCGISFileVariant";
const char* const kUnequalCellSides =
    "File format error: dx and dy differ; a map has one cell size in TARCGISFileTools::LoadARCGISFileVariant";

// The edge axes, stepped from the south-western corner by the cell size.
void SetEdgeAxes(TMap& map, const TGridHeader& h) {
  const double size = h.CellSize();
  const std::unique_ptr<TAxis> rowEdges(
      TAxisTools::SteppedAxis(size, h.nrows + 1, 'Y', h.yllcorner, size, h.xllcorner, TAxisTools::TStepFrom::LastPoint));
  const double north = rowEdges->GetPoint(0)->GetY();
  const std::unique_ptr<TAxis> columnEdges(TAxisTools::SteppedAxis(size, h.ncols + 1, 'X', h.xllcorner, size, north));
  map.SetXAxisInterval(columnEdges.get());
  map.SetYAxisInterval(rowEdges.get());
}

// The header of a map about to be written. Everything that can refuse the map
// happens here, so a refused map leaves no output and no file behind.
TGridHeader HeaderToWrite(const TMap& map, const char* withoutAxes) {
  const TAxis* columnEdges = map.GetXAxisInterval();
  const TAxis* rowEdges = map.GetYAxisInterval();
  if (columnEdges == nullptr || rowEdges == nullptr) throw withoutAxes;
  // Rows run from north to south, so the last row edge is the southern one.
  return TGridHeader::Canonical(map.GetXDim(), map.GetYDim(), columnEdges->GetPoint(0)->GetX(),
                                rowEdges->GetPoint(map.GetYDim())->GetY(), map.GetResolution(), map.GetNoData());
}

void WriteGridFile(const TMap& map, const TGridHeader& header, const std::string& fileName) {
  TOutputFile file(fileName);
  TGridWriter::WriteHeader(file.Stream(), header, TGridWriter::TTarget::OwnFile);
  TGridWriter::WriteRows(file.Stream(), map, kValueSeparator, TGridWriter::TTarget::OwnFile);
  file.Close();
}

// Reads the cells that follow the header into a new map, from cell `first` (0 or
// 1); cell 0, when the header's reading took it, is `firstCell`. Each row is read
// whole, or kCautiousRowReserve cells at a time when the input is not known to
// hold them.
std::unique_ptr<TMap> ReadMap(TGridScanner& scanner, const TGridHeader& h, long long first,
                              TGridScanner::TCellParse parse, const std::string& firstCell = std::string()) {
  const long long remaining = scanner.RemainingBytes();
  const bool fits = remaining >= 0 && h.Cells() <= remaining / 2 + 1;
  const long long stretch = fits ? h.ncols : std::min<long long>(h.ncols, kCautiousRowReserve);

  auto map = std::make_unique<TMap>(h.CellSize());
  std::vector<std::vector<double>>& rows = map->MbrVecValues;
  rows.reserve(fits ? static_cast<std::size_t>(h.nrows)
                    : std::min(static_cast<std::size_t>(h.nrows), kCautiousRowReserve));
  if (h.ncols == 0) rows.resize(static_cast<std::size_t>(h.nrows));
  const long long cells = h.Cells();
  long long cell = 0;
  try {
    while (cell < cells) {
      if (cell % h.ncols == 0) {
        rows.emplace_back();
        rows.back().reserve(static_cast<std::size_t>(stretch));
      }
      std::vector<double>& row = rows.back();
      const long long rowEnd = (cell / h.ncols + 1) * h.ncols;
      const long long end = std::min(rowEnd, cell + stretch);
      row.resize(row.size() + static_cast<std::size_t>(end - cell));
      double* out = row.data() + (cell - (rowEnd - h.ncols));
      if (cell < first) {
        *out++ = parse(firstCell.data(), firstCell.size(), TCellPlace{});
        ++cell;
      }
      scanner.ReadDecimalRange(h.ncols, cell, end, TGridScanner::kNoStop, out, parse,
                               TGridScanner::TOutMemory::Written);
      cell = end;
    }
  } catch (TGridFault& fault) {
    // The scanner was asked for a stretch of cells; the grid's end falls short of all.
    if (fault.kind == TGridFault::TKind::UnexpectedEnd) fault.cells = cells;
    throw;
  }
  map->MbrLngXDim = h.ncols;
  map->MbrLngYDim = h.nrows;
  map->SetNoData(h.hasNoData ? h.nodata : TMap::kDefaultNoData);
  SetEdgeAxes(*map, h);
  return map;
}

std::unique_ptr<TMap> LoadCanonical(std::istream& stream) {
  TGridScanner scanner(stream);
  const TGridHeader h = scanner.ReadHeader();
  return ReadMap(scanner, h, 0, TGridScanner::ParseCell);
}

std::unique_ptr<TMap> LoadVariant(std::istream& stream) {
  TGridDialect::TFirstCell firstCell;
  const TGridHeader h = TGridDialect::ReadHeader(*stream.rdbuf(), firstCell);
  if (!h.SquareCells()) throw kUnequalCellSides;
  TGridScanner::CheckEmptyGridExtent(h);
  TGridScanner scanner(stream);
  // The header's reading took the first cell's token; the others follow.
  const long long first = firstCell.token.empty() || h.Cells() == 0 ? 0 : 1;
  return ReadMap(scanner, h, first, TGridDialect::CellRule(h), firstCell.token);
}

// Loads a map and turns a fault of the text into the reader's message, which a
// caller may keep until the next failure of this thread. A caller's stream may
// also throw its own failure where it cannot read (a file stream opened on a
// directory does); it becomes `readFailed`, when given.
template <class Load>
TMap* LoadMap(Load load, std::istream& stream, const char* readFailed = nullptr) {
  try {
    return load(stream).release();
  } catch (const TGridFault& fault) {
    if (const char* fixed = fault.FixedReaderMessage()) throw fixed;
    thread_local std::string message;
    message = fault.ReaderMessage();
    throw static_cast<const char*>(message.c_str());
  } catch (const std::ios_base::failure&) {
    if (readFailed == nullptr) throw;
    throw readFailed;
  }
}
}  // namespace

TMap* TARCGISFileTools::LoadARCGISFile(std::istream& stream) {
  return LoadMap(LoadCanonical, stream, kStreamReadFailed);
}

TMap* TARCGISFileTools::LoadARCGISFileVariant(std::istream& stream) {
  return LoadMap(LoadVariant, stream, kVariantStreamReadFailed);
}

TMap* TARCGISFileTools::LoadARCGISFileVariant(std::string fileName) {
  TGridInput input(fileName);
  std::istream stream(&input.Text());
  return LoadMap(LoadVariant, stream);
}

TMap* TARCGISFileTools::LoadARCGISFile(std::string fileName) {
  const TDescriptorSource file(fileName);
  TDescriptorBuffer buffer(file);
  std::istream stream(&buffer);
  return LoadMap(LoadCanonical, stream);
}

std::vector<TMap*> TARCGISFileTools::LoadFileList(std::vector<std::string> fileNames) {
  std::vector<std::unique_ptr<TMap>> loaded;
  loaded.reserve(fileNames.size());
  for (const std::string& name : fileNames) loaded.emplace_back(LoadARCGISFile(name));
  return ReleaseAll(loaded);
}

void TARCGISFileTools::WriteARCGISFile(TMap* map, std::ostream& stream) {
  const TGridHeader header = HeaderToWrite(*map, kWriteWithoutAxes);
  TGridWriter::WriteHeader(stream, header, TGridWriter::TTarget::CallerStream);
  TGridWriter::WriteRows(stream, *map, kValueSeparator, TGridWriter::TTarget::CallerStream);
}

void TARCGISFileTools::WriteARCGISFile(TMap* map, std::string fileName) {
  WriteGridFile(*map, HeaderToWrite(*map, kWriteWithoutAxes), fileName);
}

void TARCGISFileTools::WriteFileList(std::vector<TMap*> maps, std::vector<std::string> fileNames) {
  if (maps.size() != fileNames.size()) throw kListSizes;
  std::vector<TGridHeader> headers;
  headers.reserve(maps.size());
  for (const TMap* map : maps) headers.push_back(HeaderToWrite(*map, kListWithoutAxes));
  for (std::size_t i = 0; i < maps.size(); ++i) WriteGridFile(*maps[i], headers[i], fileNames[i]);
}
