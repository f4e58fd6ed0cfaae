#include "TGridWriter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <string_view>
#include <vector>

#include "TDecimalParser.h"
#include "TGeneralFormatter.h"
#include "TGridHeader.h"
#include "TMap.h"
#include "TOrderedStretches.h"
#include "TRoundTripFormatter.h"
#include "TTaskGroup.h"

static_assert(TGridWriter::kHardwareThreads == TTaskGroup::kHardwareThreads, "one count stands for the machine's");

namespace {
const int kCornerWidth = 8;
const char kLineEnd = '\n';
// Rows formatted on several threads come in stretches of about this many cells:
// up to 25 bytes of text a cell ("-1.2345678901234567e-308" and a separator), a
// megabyte and a half a stretch, which takes far longer to format than a thread
// takes to start, while a grid of a few rows of long lines still gets split.
const long kCellsPerStretch = 1L << 16;
// Every finite value below this reads back finite from any number of digits: its
// %g text rounds to 1e308 at most, a finite double. Only larger values (up to
// 1.7976931348623157e308) may round past the largest double, to a text that
// reads back as infinite.
const double kOverflowReach = 1e308;

struct TCallerStream {
  static void Write(std::ostream& stream, double value) { stream << value; }
  static void WriteCorner(std::ostream& stream, double value) { stream << std::setw(kCornerWidth) << value; }
  static void EndLine(std::ostream& stream) { stream << std::endl; }
};

struct TOwnFile {
  static void Write(std::ostream& stream, double value) {
    char text[TRoundTripFormatter::kBufferSize];
    stream.write(text, static_cast<std::streamsize>(TRoundTripFormatter::Format(value, text)));
  }
  // Padded as a string is, so the fill character and the alignment are those a
  // number would get.
  static void WriteCorner(std::ostream& stream, double value) {
    char text[TRoundTripFormatter::kBufferSize];
    stream << std::setw(kCornerWidth) << std::string_view(text, TRoundTripFormatter::Format(value, text));
  }
  // A flush per line would cost a system call per row and show nothing to anyone.
  static void EndLine(std::ostream& stream) { stream.put(kLineEnd); }
};

// One header line: the tag (which ends in a blank), the value, the line end.
template <class Target, class Value, class Write>
void HeaderLine(std::ostream& stream, const char* tag, Value value, Write write) {
  stream << tag;
  write(stream, value);
  Target::EndLine(stream);
}

void WriteCount(std::ostream& stream, long count) { stream << count; }

template <class Target>
void Header(std::ostream& stream, const TGridHeader& header) {
  HeaderLine<Target>(stream, "ncols ", header.ncols, WriteCount);
  HeaderLine<Target>(stream, "nrows ", header.nrows, WriteCount);
  HeaderLine<Target>(stream, "xllcorner ", header.xllcorner, Target::WriteCorner);
  HeaderLine<Target>(stream, "yllcorner ", header.yllcorner, Target::WriteCorner);
  HeaderLine<Target>(stream, "cellsize ", header.CellSize(), Target::Write);
  HeaderLine<Target>(stream, "NODATA_value ", header.nodata, Target::Write);
}

// The rows' writers: a cell, its separator, the end of a row.
class TStreamRows {
 public:
  explicit TStreamRows(std::ostream& stream) : MbrStream(stream) {}
  void Cell(double value) { TCallerStream::Write(MbrStream, value); }
  void Put(char c) { MbrStream.put(c); }
  void EndRow() { TCallerStream::EndLine(MbrStream); }

 private:
  std::ostream& MbrStream;
};

constexpr std::size_t kTextSize = TGeneralFormatter::kBufferSize;
static_assert(TRoundTripFormatter::kBufferSize == kTextSize, "one buffer serves both formatters");

// A cell's text in a file: `digits` significant digits as %g, or the shortest
// text that reads back (kRoundTrip). A finite value whose %g text would read back
// as infinite (1.7976931348623157e308 as "1.8e+308") is written with the
// shortest text instead, so that every file written reads back.
std::size_t CellText(double value, int digits, char* text) {
  if (digits != TGridWriter::kRoundTrip) {
    const std::size_t length = TGeneralFormatter::Format(value, digits, text);
    if (!(std::fabs(value) >= kOverflowReach) || std::isinf(value)) return length;
    double readBack = 0;
    if (TDecimalParser::Parse(text, length, readBack) && !std::isinf(readBack)) return length;
  }
  return TRoundTripFormatter::Format(value, text);
}

// Cells' text appended to a buffer, a line per row.
class TCellText {
 public:
  TCellText(std::vector<char>& text, int digits) : MbrText(text), MbrDigits(digits) {}
  void Cell(double value) {
    char text[kTextSize];
    MbrText.insert(MbrText.end(), text, text + CellText(value, MbrDigits, text));
  }
  void Put(char c) { MbrText.push_back(c); }
  void EndRow() { MbrText.push_back(kLineEnd); }

 private:
  std::vector<char>& MbrText;
  int MbrDigits;
};

// A row's text is gathered and written at once.
class TFileRows {
 public:
  TFileRows(std::ostream& stream, long columns, int digits) : MbrStream(stream), MbrText(MbrLine, digits) {
    // A cell's text and its separator take half a buffer or less, most often.
    MbrLine.reserve(static_cast<std::size_t>(columns) * (kTextSize / 2));
  }
  void Cell(double value) { MbrText.Cell(value); }
  void Put(char c) { MbrText.Put(c); }
  void EndRow() {
    MbrText.EndRow();
    MbrStream.write(MbrLine.data(), static_cast<std::streamsize>(MbrLine.size()));
    MbrLine.clear();
  }

 private:
  std::ostream& MbrStream;
  std::vector<char> MbrLine;
  TCellText MbrText;
};

template <class Writer>
void Rows(Writer& writer, const double* cells, long rows, long columns, char separator) {
  for (long row = 0; row < rows; ++row) {
    const double* rowCells = cells + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns);
    for (long column = 0; column < columns; ++column) {
      writer.Cell(rowCells[column]);
      writer.Put(separator);
    }
    writer.EndRow();
  }
}

// A map's rows, each a block of its own.
template <class Writer>
void MapRows(Writer& writer, const TMap& map, char separator) {
  for (long row = 0; row < map.GetYDim(); ++row)
    Rows(writer, map.MbrVecValues[row].data(), 1, map.GetXDim(), separator);
}

// A block's rows for a file, formatted in stretches of rows on `threads` threads
// and written in order: the same bytes for any number of threads.
void FileRowsInStretches(std::ostream& stream, const double* cells, long rows, long columns, char separator, int digits,
                         unsigned threads, const std::function<void()>& step) {
  const long stretchRows = std::max(1L, kCellsPerStretch / std::max(columns, 1L));
  const std::size_t count = static_cast<std::size_t>((rows + stretchRows - 1) / stretchRows);
  TOrderedStretches::Run<std::vector<char>>(
      count, threads,
      [&](std::size_t i, std::vector<char>& text) {
        const long first = static_cast<long>(i) * stretchRows;
        TCellText writer(text, digits);
        Rows(writer, cells + static_cast<std::size_t>(first) * static_cast<std::size_t>(columns),
             std::min(stretchRows, rows - first), columns, separator);
      },
      [&stream](std::vector<char>& text) {
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
      },
      step);
}
}  // namespace

void TGridWriter::WriteHeader(std::ostream& stream, const TGridHeader& header, TTarget target) {
  if (target == TTarget::OwnFile)
    Header<TOwnFile>(stream, header);
  else
    Header<TCallerStream>(stream, header);
}

void TGridWriter::WriteRows(std::ostream& stream, const double* cells, long rows, long columns, char separator,
                            TTarget target, int digits, unsigned threads, const std::function<void()>& step) {
  assert((target == TTarget::OwnFile || digits == kRoundTrip) && "a caller's stream keeps its own settings");
  assert((digits == kRoundTrip ||
          (digits >= TGeneralFormatter::kMinPrecision && digits <= TGeneralFormatter::kMaxPrecision)) &&
         "digits from %g's range");
  if (target == TTarget::OwnFile) {
    FileRowsInStretches(stream, cells, rows, columns, separator, digits, TTaskGroup::Threads(threads), step);
  } else {
    TStreamRows writer(stream);
    Rows(writer, cells, rows, columns, separator);
  }
}

void TGridWriter::WriteRows(std::ostream& stream, const TMap& map, char separator, TTarget target) {
  if (target == TTarget::OwnFile) {
    TFileRows writer(stream, map.GetXDim(), kRoundTrip);
    MapRows(writer, map, separator);
  } else {
    TStreamRows writer(stream);
    MapRows(writer, map, separator);
  }
}
