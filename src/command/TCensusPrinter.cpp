/*
 * Builds gridcensus's output in one string buffer. The constructor opens it with the CSV header
 * line or JSON's "[". Each Line appends one record, with Value writing the cell value and Number
 * writing the share and the area. Once the buffer holds 64 KiB it goes to the stream. Finish
 * closes the JSON list, writes what is left and flushes the stream, so it must follow the last
 * Line.
 */
#include "TCensusPrinter.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include "TGeneralFormatter.h"

namespace {
// Text written at a time.
const std::size_t kOutputChunk = std::size_t{1} << 16;
const double kPercent = 100;
// Shares and areas are written with the default significant digits.
const int kDerivedDigits = TGeneralFormatter::kDefaultPrecision;

const char* const kCsvHeader = "value,count";
const char* const kCsvPercent = ",percent";
const char* const kCsvArea = ",area";
}  // namespace

TCensusPrinter::TCensusPrinter(std::ostream& out, const TLayout& layout, long long counted)
    : MbrOut(out), MbrLayout(layout), MbrCounted(static_cast<double>(counted)) {
  // Room for a full chunk plus the up to four formatted texts of one more record, so the line that
  // crosses the chunk size is appended without growing the string before Flush empties it.
  MbrText.reserve(kOutputChunk + TGeneralFormatter::kBufferSize * 4);
  if (layout.format == TFormat::Csv) {
    MbrText += kCsvHeader;
    if (layout.percent) MbrText += kCsvPercent;
    if (layout.area) MbrText += kCsvArea;
    MbrText += '\n';
  } else if (layout.format == TFormat::Json) {
    MbrText += '[';
  }
}

TCensusPrinter::~TCensusPrinter() = default;

void TCensusPrinter::Number(double value) {
  // An area can pass the largest double; JSON has no number for that, so it is
  // written as a non-finite value is.
  if (!std::isfinite(value)) return Value(value, MbrLayout.format == TFormat::Json);
  char text[TGeneralFormatter::kBufferSize];
  MbrText.append(text, TGeneralFormatter::Format(value, kDerivedDigits, text));
}

void TCensusPrinter::Value(double value, bool quoteNonFinite) {
  const bool quote = quoteNonFinite && !std::isfinite(value);
  char text[TGeneralFormatter::kBufferSize];
  std::size_t length;
  if (std::isnan(value)) {
    // Whatever its sign bit, NaN is one value.
    length = 3;
    text[0] = 'n', text[1] = 'a', text[2] = 'n';
  } else if (MbrLayout.exact) {
    // With no precision given, std::to_chars writes the shortest text that reads back as the same
    // double.
    length = static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text);
  } else {
    length = TGeneralFormatter::Format(value, MbrLayout.digits, text);
  }
  // Only JSON quotes, and only a non-finite value, since JSON has no number for NaN or the
  // infinities; text and CSV write them bare.
  if (quote) MbrText += '"';
  MbrText.append(text, length);
  if (quote) MbrText += '"';
}

void TCensusPrinter::Line(double value, long long count, double area) {
  const bool json = MbrLayout.format == TFormat::Json;
  const char separator = MbrLayout.format == TFormat::Csv ? ',' : ' ';
  char digits[TGeneralFormatter::kBufferSize];
  const auto countText = [&] {
    MbrText.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, count).ptr - digits));
  };
  if (json) {
    // Only records after the first take a leading comma. For two records the text grows as
    // "[\n{…},\n{…}", and Finish then adds "\n]\n".
    MbrText += MbrFirstRecord ? "\n{\"value\": " : ",\n{\"value\": ";
    Value(value, true);
    MbrText += ", \"count\": ";
    countText();
    if (MbrLayout.percent) {
      MbrText += ", \"percent\": ";
      // The share is count × 100 / counted; a count of 25 out of 200 counted cells gives 12.5.
      // With nothing counted the division gives a non-finite double, which Number writes as a
      // value.
      Number(static_cast<double>(count) * kPercent / MbrCounted);
    }
    if (MbrLayout.area) {
      MbrText += ", \"area\": ";
      Number(area);
    }
    MbrText += '}';
  } else {
    Value(value, false);
    MbrText += separator;
    countText();
    if (MbrLayout.percent) {
      MbrText += separator;
      Number(static_cast<double>(count) * kPercent / MbrCounted);
    }
    if (MbrLayout.area) {
      MbrText += separator;
      Number(area);
    }
    MbrText += '\n';
  }
  MbrFirstRecord = false;
  // Every write but the last is at least kOutputChunk long.
  if (MbrText.size() >= kOutputChunk) Flush();
}

void TCensusPrinter::Flush() {
  MbrOut.write(MbrText.data(), static_cast<std::streamsize>(MbrText.size()));
  MbrText.clear();
}

void TCensusPrinter::Finish() {
  // An empty list becomes "[]\n"; otherwise the closing bracket goes on a line of its own.
  if (MbrLayout.format == TFormat::Json) MbrText += MbrFirstRecord ? "]\n" : "\n]\n";
  Flush();
  // Flushing the stream here lets the caller judge success by the stream's state alone.
  MbrOut.flush();
}
