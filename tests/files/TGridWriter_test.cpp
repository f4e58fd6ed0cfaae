/*
 * Checks that TGridWriter::WriteRows gives the same bytes however many threads share the rows, and
 * that a value too near the largest double keeps enough digits to read back finite. FileRows
 * writes the whole grid in one call, and RowByRow writes it one row per call to give the reference
 * text. The expected texts show that each cell is followed by the separator and each row ends in a
 * newline.
 */
#include "TGridWriter.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {
const char kSeparator = ' ';

// Writes every row in one call with the given thread count, so rows can be split among threads.
std::string FileRows(const std::vector<double>& cells, long rows, long columns, int digits, unsigned threads) {
  std::ostringstream out;
  TGridWriter::WriteRows(out, cells.data(), rows, columns, kSeparator, TGridWriter::TTarget::OwnFile, digits, threads);
  return out.str();
}

// The rows written one call each: every call one row, so no stretch is shared.
std::string RowByRow(const std::vector<double>& cells, long rows, long columns, int digits) {
  std::ostringstream out;
  for (long row = 0; row < rows; ++row)
    TGridWriter::WriteRows(out, cells.data() + row * columns, 1, columns, kSeparator, TGridWriter::TTarget::OwnFile,
                           digits, 1);
  return out.str();
}
}  // namespace

TEST(TGridWriter, WritesTheSameBytesOnAnyNumberOfThreads) {
  // Enough cells for several stretches of rows, with values of every length of text.
  const long rows = 301;
  const long columns = 757;
  std::vector<double> cells(static_cast<std::size_t>(rows * columns));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const double k = static_cast<double>(i);
    switch (i % 5) {
      case 0:
        cells[i] = k / 7;
        break;
      case 1:
        cells[i] = -k * 0.1;
        break;
      case 2:
        // Cells with i % 10 == 2 are -0.0 and those with i % 10 == 7 are 0.0, so the sign of zero
        // must survive each split.
        cells[i] = i % 10 == 2 ? -0.0 : 0.0;
        break;
      case 3:
        cells[i] = std::ldexp(1.0 + k / 3, static_cast<int>(i % 2000) - 1000);
        break;
      default:
        cells[i] = std::floor(k / 13);
        break;
    }
  }
  // Each thread count is checked against the one-call-per-row text, both at full round-trip
  // precision and at 3 digits.
  for (int digits : {TGridWriter::kRoundTrip, 3}) {
    SCOPED_TRACE(digits);
    const std::string expected = RowByRow(cells, rows, columns, digits);
    for (unsigned threads = 1; threads <= 4; ++threads) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(FileRows(cells, rows, columns, digits, threads), expected);
    }
  }
}

TEST(TGridWriter, WritesTheShortestTextWhereFewerDigitsWouldReadBackInfinite) {
  const double largest = std::numeric_limits<double>::max();
  struct Case {
    const char* name;
    double value;
    int digits;
    const char* text;
  };
  // 1.75e308 at 2 digits would round to 1.8e+308, which reads back infinite, so it takes a third
  // digit; 1.7e308 stays at 2 because 1.7e+308 is finite. The largest double at 3 digits would be
  // 1.80e+308, which is also infinite, so it is written in full.
  const Case cases[] = {
      {"largest, 3 digits", largest, 3, "1.7976931348623157e+308 \n"},
      {"lowest, 1 digit", -largest, 1, "-1.7976931348623157e+308 \n"},
      {"rounds up past the largest", 1.75e308, 2, "1.75e+308 \n"},
      {"rounds to the largest's neighbourhood but below", 1.7e308, 2, "1.7e+308 \n"},
      {"the reach itself", 1e308, 1, "1e+308 \n"},
      {"ordinary", 1234.5678, 3, "1.23e+03 \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileRows({c.value}, 1, 1, c.digits, 1), c.text);
  }
}
