/*
 * Tests the variant ASCII grid loader by reading text from a string stream and comparing each map
 * with the one the canonical reader builds with GridFromText. Failure turns a thrown C string into
 * a return value, so error cases can be matched as text. The cases cover header spellings and
 * order, centre and corner origins, line ends, a byte order mark, one value per line, special
 * values, defaulted keys, malformed input, and gzip files read by path.
 */
#include <cmath>
#include <sstream>
#include <string>

#include "TARCGISFileTools.h"
#include "TAxis.h"
#include "TPoint.h"
#include "TestSupport.h"

namespace {
// The loader returns a raw pointer; wrapping it at once releases the map whether the assertions
// pass or fail.
TMapPtr Variant(const std::string& text) {
  std::istringstream in(text);
  return TMapPtr(TARCGISFileTools::LoadARCGISFileVariant(in));
}

std::string Failure(const std::string& text) {
  try {
    Variant(text);
  } catch (const char* message) {
    return message;
  }
  return "<none>";
}

// Cells, resolution, no-data value and every edge of the two maps agree exactly.
void ExpectSameMap(const TMap& a, const TMap& b) {
  ASSERT_EQ(a.GetXDim(), b.GetXDim());
  ASSERT_EQ(a.GetYDim(), b.GetYDim());
  EXPECT_EQ(a.GetResolution(), b.GetResolution());
  EXPECT_EQ(a.GetNoData(), b.GetNoData());
  for (long y = 0; y < a.GetYDim(); ++y)
    for (long x = 0; x < a.GetXDim(); ++x) EXPECT_EQ(a.GetPointVal(x, y), b.GetPointVal(x, y));
  // An axis holds one more edge than there are cells, so both loops run to the dimension
  // inclusive.
  for (long i = 0; i <= a.GetXDim(); ++i) {
    EXPECT_EQ(a.GetXAxisInterval()->GetPoint(i)->GetX(), b.GetXAxisInterval()->GetPoint(i)->GetX());
    EXPECT_EQ(a.GetXAxisInterval()->GetPoint(i)->GetY(), b.GetXAxisInterval()->GetPoint(i)->GetY());
  }
  for (long i = 0; i <= a.GetYDim(); ++i) {
    EXPECT_EQ(a.GetYAxisInterval()->GetPoint(i)->GetX(), b.GetYAxisInterval()->GetPoint(i)->GetX());
    EXPECT_EQ(a.GetYAxisInterval()->GetPoint(i)->GetY(), b.GetYAxisInterval()->GetPoint(i)->GetY());
  }
}

TEST(LoadARCGISFileVariant, GivesTheCanonicalReadersMapForEveryWayOfWritingTheSameGrid) {
  const TMapPtr canonical =
      GridFromText("ncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\ncellsize 10\nNODATA_value -1\n1 2 3\n4 -1 6\n");
  const char* const variants[] = {
      "ncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\ncellsize 10\nNODATA_value -1\n1 2 3\n4 -1 6\n",
      "NROWS 2\nNCOLS 3\nXLLCENTER 105\nYLLCENTER 205\nCELLSIZE 10\nNODATA -1\n1 2 3\n4 -1 6\n",
      "# comment\r\nncols 3\r\nnrows 2\r\nxllcorner 100\r\nyllcorner 200\r\ndx 10\r\ndy 10\r\n"
      "nodata_value -1\r\n1 2 3\r\n4 -1 6",
      "\xef\xbb\xbfncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\nxcellsize 10\nycellsize 10\nunits m\n"
      "NODATA_VALUE -1\n1\n2\n3\n4\n-1\n6\n",
  };
  for (const char* text : variants) {
    SCOPED_TRACE(text);
    ExpectSameMap(*Variant(text), *canonical);
  }
}

TEST(LoadARCGISFileVariant, ReadsSpecialValuesAndDefaultsTheMissingKeys) {
  // There is no corner or centre key and no no-data key, so the origin defaults to 0 and the
  // no-data value to -9999.
  const TMapPtr map = Variant("ncols 3\nnrows 1\ncellsize 2\nNaN -inf Infinity\n");
  EXPECT_TRUE(std::isnan(map->GetPointVal(0, 0)));
  EXPECT_EQ(map->GetPointVal(1, 0), -INFINITY);
  EXPECT_EQ(map->GetPointVal(2, 0), INFINITY);
  EXPECT_EQ(map->GetNoData(), -9999);
  EXPECT_EQ(map->GetXAxisInterval()->GetPoint(0)->GetX(), 0);
  EXPECT_EQ(map->GetYAxisInterval()->GetPoint(1)->GetY(), 0);

  // A no-data value written "null", and the cells written so, are NaN.
  const TMapPtr nulls = Variant("ncols 2\nnrows 1\ncellsize 2\nNODATA_value null\nnull 7\n");
  EXPECT_TRUE(std::isnan(nulls->GetNoData()));
  EXPECT_TRUE(std::isnan(nulls->GetPointVal(0, 0)));
  EXPECT_EQ(nulls->GetPointVal(1, 0), 7);
}

TEST(LoadARCGISFileVariant, RefusesWhatAMapCannotHoldAndMalformedText) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each case pairs its text with the exact message thrown. The two end-of-file cases carry the
  // canonical reader's name rather than the variant's. "null" is refused as a cell once the
  // no-data value is numeric. With nrows 0, ncols is capped at 65536.
  const Case cases[] = {
      {"ncols 1\nnrows 1\ndx 1\ndy 2\n5\n",
       "File format error: dx and dy differ; a map has one cell size in TARCGISFileTools::LoadARCGISFileVariant"},
      {"ncols 60\nNROWS2\n", "File format error: line 2: \"NROWS2\" is not a header key or a number"},
      {"ncols 2\nnrows 1\ncellsize 1\n1 12abc\n",
       "File format error: cell value \"12abc\" at row 1, column 2 is not a number"},
      {"ncols 2\nnrows 2\ncellsize 1\n1 2 3\n", "Unexpected end of file found in TARCGISFileTools::LoadARCGISFile"},
      {"ncols 2\nnrows 2\ncellsize 1\n", "Unexpected end of file found in TARCGISFileTools::LoadARCGISFile"},
      {"ncols 2\nnrows 2\ncellsize 1\nnodata -9999\nnull 5\n7 8\n1 2\n",
       "File format error: cell value \"null\" at row 1, column 1 is not a number"},
      {"ncols 3\nnrows 1\ncellsize 1\nnodata_value\n1 2 3 4\n", "File format error: line 4: nodata_value has no value"},
      {"ncols 1\nnrows 1\ncellsize -2\n5\n", "File format error: line 3: cellsize \"-2\" is not a positive number"},
      {"ncols 70000\nnrows 0\ncellsize 1\n",
       "File format error: ncols 70000 is too large for a grid without cells (at most 65536)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Failure(c.text), c.message);
  }
}

TEST(LoadARCGISFileVariant, DecompressesGzipFilesByName) {
  TempDir dir;
  const std::string plain = dir.Write("grid.asc", "NCOLS 2\nNROWS 1\nCELLSIZE 1\n7 8\n");
  const std::string zipped = dir.Path("grid.asc.gz");
  // This needs a gzip command on the path. The ".gz" suffix of the name is what makes the loader
  // decompress.
  ASSERT_EQ(std::system(("gzip -c " + plain + " > " + zipped).c_str()), 0);
  const TMapPtr map(TARCGISFileTools::LoadARCGISFileVariant(zipped));
  EXPECT_EQ(map->GetPointVal(1, 0), 8);
  // Loading by path throws a message that names the file when it cannot be opened.
  EXPECT_THROWS_STRING(TARCGISFileTools::LoadARCGISFileVariant(dir.Path("missing.asc")),
                       "Unable to open file " + dir.Path("missing.asc"));
}
}  // namespace
