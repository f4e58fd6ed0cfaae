#include "TGridWriter.h"

#include <cassert>
#include <iomanip>
#include <ostream>
#include <string_view>
#include <vector>

#include "TGeneralFormatter.h"
#include "TGridHeader.h"
#include "TMap.h"
#include "TRoundTripFormatter.h"

namespace {
const int kCornerWidth = 8;
const char kLineEnd = '\n';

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

// A row's text is gathered and written at once.
class TFileRows {
 public:
  TFileRows(std::ostream& stream, long columns, int digits) : MbrStream(stream), MbrDigits(digits) {
    // A cell's text and its separator take half a buffer or less, most often.
    MbrLine.reserve(static_cast<std::size_t>(columns) * (kTextSize / 2));
  }
  void Cell(double value) {
    char text[kTextSize];
    const std::size_t n = MbrDigits == TGridWriter::kRoundTrip ? TRoundTripFormatter::Format(value, text)
                                                               : TGeneralFormatter::Format(value, MbrDigits, text);
    MbrLine.insert(MbrLine.end(), text, text + n);
  }
  void Put(char c) { MbrLine.push_back(c); }
  void EndRow() {
    MbrLine.push_back(kLineEnd);
    MbrStream.write(MbrLine.data(), static_cast<std::streamsize>(MbrLine.size()));
    MbrLine.clear();
  }

 private:
  static constexpr std::size_t kTextSize = TGeneralFormatter::kBufferSize;
  static_assert(TRoundTripFormatter::kBufferSize == kTextSize, "one buffer serves both formatters");
  std::ostream& MbrStream;
  int MbrDigits;
  std::vector<char> MbrLine;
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
}  // namespace

void TGridWriter::WriteHeader(std::ostream& stream, const TGridHeader& header, TTarget target) {
  if (target == TTarget::OwnFile)
    Header<TOwnFile>(stream, header);
  else
    Header<TCallerStream>(stream, header);
}

void TGridWriter::WriteRows(std::ostream& stream, const double* cells, long rows, long columns, char separator,
                            TTarget target, int digits) {
  assert((target == TTarget::OwnFile || digits == kRoundTrip) && "a caller's stream keeps its own settings");
  assert((digits == kRoundTrip ||
          (digits >= TGeneralFormatter::kMinPrecision && digits <= TGeneralFormatter::kMaxPrecision)) &&
         "digits from %g's range");
  if (target == TTarget::OwnFile) {
    TFileRows writer(stream, columns, digits);
    Rows(writer, cells, rows, columns, separator);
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
