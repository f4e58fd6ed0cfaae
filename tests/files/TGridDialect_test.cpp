/*
 * Checks how the header reader turns the text before the cells into a grid header. It handles keys
 * in any case and order, centre and two-side variants, comments, unknown keys, blank lines, CR or
 * CRLF line ends and a byte-order mark. Reading stops at the first number, or word of a missing or
 * non-finite value, and hands that token back with its line. Faults are checked as "line:
 * message". The cell rule built from a header, and the strict number reading under it, are tried
 * on accepted and refused texts.
 */
#include "TGridDialect.h"

#include <cmath>
#include <sstream>
#include <string>

#include "TGridFault.h"
#include "TestSupport.h"

namespace {
// The header, together with the first cell token that ReadHeader held back and that token's line.
struct TRead {
  TGridHeader header;
  TGridDialect::TFirstCell first;
};

TRead Read(const std::string& text) {
  std::istringstream in(text);
  TRead read;
  // ReadHeader reads the string's buffer directly and fills first with the token that ended the
  // header.
  read.header = TGridDialect::ReadHeader(*in.rdbuf(), read.first);
  return read;
}

// "line: what" of the fault the header's reading throws, or "<none>".
std::string Fault(const std::string& text) {
  try {
    Read(text);
  } catch (const TGridFault& fault) {
    // A fault prints as, for example, "3: cellsize \"0\" is not a positive number".
    return std::to_string(fault.line) + ": " + fault.What();
  }
  return "<none>";
}

TEST(GridDialect, ReadsTheHeaderVariants) {
  struct Case {
    const char* name;
    std::string text;
    long ncols, nrows;
    double xll, yll, dx, dy;
    bool hasNoData;
    double nodata;
    const char* firstCell;
    long long firstCellLine;
  };
  const Case cases[] = {
      {"canonical", "ncols 2\nnrows 3\nxllcorner 1\nyllcorner 2\ncellsize 4\nNODATA_value -9\n5 6\n", 2, 3, 1, 2, 4, 4,
       true, -9, "5", 7},
      {"keys in any case and order", "NROWS 3\nCellSize 4\nNCOLS 2\nYLLCORNER 2\nxllCorner 1\n5\n", 2, 3, 1, 2, 4, 4,
       false, 0, "5", 6},
      {"centres move out by half a cell", "ncols 1\nnrows 1\nxllcenter 10\nyllcenter 20\ndx 2\ndy 4\nnodata 0\n7\n", 1,
       1, 9, 18, 2, 4, true, 0, "7", 8},
      {"xcellsize and ycellsize, no corner", "ncols 1\nnrows 1\nXCELLSIZE 3\nYCELLSIZE 5\n-1\n", 1, 1, 0, 0, 3, 5,
       false, 0, "-1", 5},
      {"comments, unknown keys, blank lines, CRLF and a byte-order mark",
       "\xef\xbb\xbf# made by hand\r\nncols 1\r\n\r\nPROJECTION UTM 33 north\r\nnrows 1\r\n#\r\ncellsize 1\r\n"
       "nodata_value nan\r\n  nan\r\n",
       1, 1, 0, 0, 1, 1, true, NAN, "nan", 9},
      {"several pairs on a line and cells after the last value, as the canonical format allows",
       "ncols 1\nnrows 1 xllcorner 0 yllcorner 0 cellsize 1 NODATA_value -9999 8\n", 1, 1, 0, 0, 1, 1, true, -9999,
       "8", 2},
      {"lone CR line ends end comments and unknown keys",
       "# made by hand\rncols 1\rPROJECTION UTM\rnrows 1\r\rcellsize 2\r7\r", 1, 1, 0, 0, 2, 2, false, 0, "7", 7},
      {"a word of a missing value starts the cells",
       "ncols 2\nnrows 2\ncellsize 1\nnodata -9999\nnull 5\n7 8\n1 2\n", 2, 2, 0, 0, 1, 1, true, -9999, "null", 5},
      {"whole numbers written as reals", "ncols 2.0\nnrows 1e1\ncellsize 1\n", 2, 10, 0, 0, 1, 1, false, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRead read = Read(c.text);
    const TGridHeader& h = read.header;
    EXPECT_EQ(h.ncols, c.ncols);
    EXPECT_EQ(h.nrows, c.nrows);
    EXPECT_EQ(h.xllcorner, c.xll);
    EXPECT_EQ(h.yllcorner, c.yll);
    EXPECT_EQ(h.dx, c.dx);
    EXPECT_EQ(h.dy, c.dy);
    EXPECT_EQ(h.hasNoData, c.hasNoData);
    // NaN never equals itself, so a NaN no-data value is checked with isnan.
    if (c.hasNoData && std::isnan(c.nodata)) {
      EXPECT_TRUE(std::isnan(h.nodata));
    } else if (c.hasNoData) {
      EXPECT_EQ(h.nodata, c.nodata);
    }
    EXPECT_EQ(read.first.token, c.firstCell);
    EXPECT_EQ(read.first.line, c.firstCellLine);
  }
}

TEST(GridDialect, KeepsWhatTheFileGaveBesideTheCanonicalForm) {
  struct Case {
    const char* text;
    bool xCentred, yCentred, twoSides;
    long long ncolsLine, nrowsLine;
  };
  const Case cases[] = {
      {"ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n7\n", false, false, false, 1, 2},
      {"# two\nNROWS 1\nncols 1\nxllcenter 0\nyllcorner 0\ndx 1\ndy 1\n7\n", true, false, true, 3, 2},
      {"ncols 1\nnrows 1\nyllcenter 0\nxcellsize 1\nycellsize 2\n7\n", false, true, true, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TGridHeader h = Read(c.text).header;
    EXPECT_EQ(h.xCentred, c.xCentred);
    EXPECT_EQ(h.yCentred, c.yCentred);
    EXPECT_EQ(h.Centred(), c.xCentred || c.yCentred);
    EXPECT_EQ(h.twoSides, c.twoSides);
    EXPECT_EQ(h.ncolsLine, c.ncolsLine);
    EXPECT_EQ(h.nrowsLine, c.nrowsLine);
  }
}

TEST(GridDialect, RefusesWithTheLineAndWhatWasFound) {
  struct Case {
    const char* text;
    const char* fault;
  };
  const Case cases[] = {
      {"ncols 60\nNROWS2\n", "2: \"NROWS2\" is not a header key or a number"},
      {"ncols 2.5\nnrows 1\ncellsize 1\n1 2\n", "1: ncols \"2.5\" is not a whole number of cells"},
      {"ncols -2\nnrows 1\ncellsize 1\n", "1: ncols \"-2\" is not a whole number of cells"},
      {"ncols 2\nnrows 1\ncellsize abc\n", "3: the value \"abc\" of cellsize is not a number"},
      {"ncols 2\nnrows 1\ncellsize 1,5\n", "3: the value \"1,5\" of cellsize is not a number"},
      {"ncols 2\nnrows 1\ncellsize 1e999\n", "3: the value \"1e999\" of cellsize is not a number"},
      {"ncols 2\nnrows 1\ncellsize inf\n", "3: the value \"inf\" of cellsize is not finite"},
      {"ncols 2\nnrows 1\n\n1 2\n", "4: the header has no cellsize"},
      {"ncols 2\nnrows 1\ndx 1\n1 2\n", "4: the header has no dy"},
      {"nrows 1\ncellsize 1\n", "2: the header has no ncols"},
      {"ncols 2\nnrows 1\ncellsize 1\ndx 1\n", "4: both cellsize and dx are given"},
      {"ncols 2\nnrows 1\ncellsize 1\nxllcorner 0\nxllcenter 0\n", "5: both xllcorner and xllcenter are given"},
      {"ncols 2\nNCOLS 2\n", "2: ncols is given twice"},
      {"ncols 2\nnrows", "2: nrows has no value"},
      {"ncols\n1\nnrows 1\ncellsize 1\n", "1: ncols has no value"},
      {"ncols 3\nnrows 1\ncellsize 1\nnodata_value\n1 2 3 4\n", "4: nodata_value has no value"},
      {"ncols 2\r\nnrows 1\r\nNODATA_value \r\n1 2\r\n", "3: nodata_value has no value"},
      {"ncols 2\nnrows 1\ncellsize 0\n", "3: cellsize \"0\" is not a positive number"},
      {"ncols 2\nnrows 1\ndx 1\ndy -0.5\n", "4: dy \"-0.5\" is not a positive number"},
      {"ncols 2\nnrows 1\ndx -0\ndy 1\n", "3: dx \"-0\" is not a positive number"},
      {"ncols 2\nnrows 1\ncellsize nan\n", "3: the value \"nan\" of cellsize is not finite"},
      {"# c\rncols 2\rjunk key\r\rNROWS2\r", "5: \"NROWS2\" is not a header key or a number"},
      {"\xef\xbbncols 2\n", "1: \"\\xef\\xbbncols\" is not a header key or a number"},
      {"\xef\nncols 2\n", "1: \"\\xef\" is not a header key or a number"},
      {"ncols 2\n,270E+01\n", "2: \",270E+01\" is not a header key or a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Fault(c.text), c.fault);
  }
}

TEST(GridDialect, AWordOfAMissingOrNonFiniteValueStartsTheCellsNeverAKey) {
  for (const char* word : {"null", "NULL", "NA", "na", "N/A", "none", "None", "nan", "NaN", "nanq", "NAN(1)", "inf",
                           "Infinity", "infinite", "info", "-nan", "+Inf"}) {
    SCOPED_TRACE(word);
    const TGridDialect::TFirstCell first = Read(std::string("ncols 1\nnrows 1\ncellsize 1\n") + word + " 5\n").first;
    EXPECT_EQ(first.token, word);
    EXPECT_EQ(first.line, 4);
  }
  // Other words are unknown keys, passed over with their line.
  for (const char* word : {"nodatum", "n_a", "nul", "in", "units"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(Read(std::string("ncols 1\nnrows 1\ncellsize 1\n") + word + " 5\n7\n").first.token, "7");
  }
}

// A grid may write its no-data cells as the word "null" and say so in its header:
// that value and those cells read as NaN, in that grid alone.
TEST(GridDialect, ANullNoDataValueMakesNullCellsNaN) {
  for (const char* word : {"null", "NULL", "Null"}) {
    SCOPED_TRACE(word);
    const TRead read = Read(std::string("ncols 2\nnrows 1\ncellsize 1\nNODATA_value ") + word + "\nnull 5\n");
    EXPECT_TRUE(read.header.hasNoData);
    // A null no-data value is stored as NaN and sets nullCells, so the rule built from this header
    // reads that word as NaN.
    EXPECT_TRUE(std::isnan(read.header.nodata));
    EXPECT_TRUE(read.header.nullCells);
    EXPECT_EQ(read.first.token, "null");
    const TGridDialect::TCellParse rule = TGridDialect::CellRule(read.header);
    EXPECT_TRUE(std::isnan(rule(word, std::string(word).size(), TCellPlace{})));
    EXPECT_EQ(rule("-2.5", 4, TCellPlace{}), -2.5);
    // In TCellPlace the first field counts columns and the second counts rows, both from 0, while
    // the message counts from 1: {1, 0} is row 1, column 2, and {6, 2} below is row 3, column 7.
    EXPECT_THROWS_TEXT(rule("na", 2, TCellPlace{1, 0}),
                       "File format error: cell value \"na\" at row 1, column 2 is not a number");
  }
  // With a numeric no-data value, nullCells stays off, so a null cell is refused.
  const TRead plain = Read("ncols 1\nnrows 1\ncellsize 1\nNODATA_value -9999\nnull\n");
  EXPECT_FALSE(plain.header.nullCells);
  EXPECT_THROWS_TEXT(TGridDialect::CellRule(plain.header)("null", 4, TCellPlace{}),
                     "File format error: cell value \"null\" at row 1, column 1 is not a number");
  // Only the no-data value may be the word; not any other key, nor another word.
  EXPECT_EQ(Fault("ncols 1\nnrows 1\ncellsize null\n"), "3: the value \"null\" of cellsize is not a number");
  EXPECT_EQ(Fault("ncols 1\nnrows 1\ncellsize 1\nnodata none\n"),
            "4: the value \"none\" of nodata_value is not a number");
}

TEST(GridDialect, ReadsEveryCellFormOfTheStrictRuleAndTheSpecialValues) {
  struct Case {
    const char* text;
    double value;  // NaN for NaN
  };
  // 1e-400 underflows to 0 and is accepted, while 1e999 below overflows and is refused. Signs are
  // checked too, since == cannot tell -0 from 0.
  const Case cases[] = {
      {"12", 12},       {"-0.5", -0.5},    {"+.5", 0.5},     {"5.", 5},          {"1e-400", 0},
      {"nan", NAN},     {"-NaN", NAN},     {"+nAn", NAN},    {"inf", INFINITY},  {"-Inf", -INFINITY},
      {"+INFINITY", INFINITY}, {"infinity", INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = 0;
    ASSERT_TRUE(TGridDialect::ReadNumber(c.text, std::string(c.text).size(), value));
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(value));
    } else {
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(std::signbit(value), std::signbit(c.value));
    }
  }
  // The strict rule refuses "nan(1)", though the header reader ends on "NAN(1)" as a cell word.
  for (const char* text : {"1,5", "12abc", "1e999", "0x10", "nanx", "infinit", "in", "--1", "", "+", "nan(1)"}) {
    SCOPED_TRACE(text);
    double value;
    EXPECT_FALSE(TGridDialect::ReadNumber(text, std::string(text).size(), value));
  }
  EXPECT_THROWS_TEXT(TGridDialect::ParseCell("1,5", 3, TCellPlace{6, 2}),
                     "File format error: cell value \"1,5\" at row 3, column 7 is not a number");
}
}  // namespace
