#include "TInputCensus.h"

#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>

#include "TestSupport.h"

namespace {
// The walk, each value written exactly (the sign of zero included), then the NaN cells.
std::string Walk(const std::string& path) {
  TInputCensus census(path, false, nullptr, 2);
  const long nans = census.NaNCount();
  std::string text;
  census.ForEachAscending([&text](double value, long count) {
    char line[64];
    std::snprintf(line, sizeof line, "%.17g %ld\n", value, count);
    text += line;
  });
  return text + "nan " + std::to_string(nans) + "\n";
}

// A stream (gzip here) is counted from the front in one part, a plain file in
// parts; both count blocks of plain decimals by their digits where the machine
// reads blocks. Zeros of both signs and forms are among them: "0" comes first in
// the file, "-0.0" first column by column, and so names the zeros. A few words
// the lenient rule reads ("nan", "-inf") and an exponent leave their blocks.
TEST(InputCensus, AStreamIsCountedAsThePlainFileOfTheSameText) {
  const char* const tokens[] = {"12.5", "-3",    "7.25",        "0",    "-0.0", "0.000", "-0",
                                ".5",   "-9999", "2211.626603", "538.030029296875"};
  const char* const leaving[] = {"nan", "1e2", "-inf"};
  const std::size_t kinds = sizeof tokens / sizeof tokens[0];
  const long ncols = 41;
  const long nrows = 23;
  std::mt19937 random(5);
  std::string cells;
  for (long row = 0; row < nrows; ++row) {
    for (long column = 0; column < ncols; ++column) {
      std::size_t kind = random() % kinds;
      if (column == 0) kind = row == 9 ? 4 : 0;
      if (row == 0 && column == 1) kind = 3;
      cells += (row * ncols + column) % 97 == 50 ? leaving[row % 3] : tokens[kind];
      cells += column + 1 == ncols ? "\n" : " ";
    }
  }
  TempDir dir;
  const std::string text = GridText(ncols, nrows, cells);
  const std::string plain = dir.Write("grid.asc", text);
  const std::string packed = dir.Path("grid.asc.gz");
  gzFile file = gzopen(packed.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(gzwrite(file, text.data(), static_cast<unsigned>(text.size())), static_cast<int>(text.size()));
  ASSERT_EQ(gzclose(file), Z_OK);

  const std::string expected = Walk(plain);
  EXPECT_NE(expected.find("\n-0 "), std::string::npos) << expected;
  EXPECT_EQ(Walk(packed), expected);
}
}  // namespace
