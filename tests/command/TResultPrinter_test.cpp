#include "TResultPrinter.h"

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TARCGISFileTools.h"
#include "TGridFileCensus.h"
#include "TMap.h"
#include "TMapTools.h"
#include "TestSupport.h"

namespace {
// The library's census of the file, printed with a fresh stream's formatting, or
// the text of what it throws.
std::string ByTheLibrary(const std::string& path) {
  return TextOrThrown([&] {
    const std::unique_ptr<TMap> map(TARCGISFileTools::LoadARCGISFile(path));
    std::ostringstream out;
    for (const auto& [value, count] : TMapTools::CountValues(map.get())) out << value << " " << count << "\n";
    return out.str();
  });
}

// The command's census of the file cut into parts by `partition`, and its lines
// printed on `threads` threads, or the text of what it throws.
std::string ByTheCommand(const std::string& path, const TGridFileCensus::TPartition& partition, unsigned threads) {
  return TextOrThrown([&] {
    TGridFileCensus census(path, nullptr, partition);
    std::ostringstream out;
    TResultPrinter::Write(census, out, threads);
    return out.str();
  });
}

// The file cut into `parts` parts of about equal size.
TGridFileCensus::TPartition EvenParts(long long size, long long parts) {
  std::vector<long long> starts;
  for (long long i = 1; i < parts; ++i) starts.push_back(size * i / parts);
  return TGridFileCensus::TPartition::At(starts);
}

// The most parts and threads tried.
const unsigned kMostParts = 8;

std::string Grid(long ncols, long nrows, const std::string& cells) { return GridText(ncols, nrows, cells); }

// Cells of `count` values drawn from `distinct` random doubles of every magnitude,
// in the shortest text that reads back, a line per row of `ncols`.
std::string RandomCells(long ncols, long count, long distinct, unsigned seed) {
  std::mt19937_64 random(seed);
  std::vector<std::string> texts;
  for (long i = 0; i < distinct; ++i) {
    std::ostringstream text;
    text.precision(17);
    text << std::ldexp(static_cast<double>(random() % 1000000) - 500000, static_cast<int>(random() % 80) - 40);
    texts.push_back(text.str());
  }
  std::string cells;
  for (long i = 0; i < count; ++i) cells += texts[random() % texts.size()] + ((i + 1) % ncols == 0 ? "\n" : " ");
  return cells;
}

TEST(OneCensusTwoPaths, TheCommandPrintsWhatTheLibraryCountsAtEverySplit) {
  struct Case {
    const char* name;
    std::string grid;
  };
  const Case cases[] = {
      {"every number form",
       Grid(6, 4,
            "12 +5 5. .5 -.5 1e3\n1E-3 7.25e+1 1.0000000000000000001 -9999 1e-400 123456789012345678\n"
            "0.1 3.14159265358979 1e300 -1e-310 00012 12.000\n1207.15 -1207.15 1207.150 9.999999e5 1e6 5\n")},
      // One value written as a plain decimal, with an exponent that moves the point
      // into its digits and past them, and beyond the plain decimals' reach.
      {"one value in many forms",
       Grid(4, 3, "1500 1.5e3 15e2 150000e-2\n1500.0 +1.5E+03 0.015e5 1500e0\n15E2 1.5e0003 1.5e3 -1.5e14\n")},
      // +0 comes first in the file, but -0 first column by column, late in the file.
      {"zeros", Grid(5, 4, "1 2 3 4 0\n1 2 3 4 0.0\n1 2 3 4 +0\n-0 2 3 4 -0.000e5\n")},
      {"zeros among many texts", Grid(4, 3, "0e0 7 7 -0\n7 00 -0.0 7\n7 7 -0e-3 7\n")},
      {"a bad token late in the file", Grid(4, 3, "1 2 3 4\n5 6 7 8\n9 10 1,5 12\n")},
      {"the file ends early", Grid(4, 3, "1 2 3 4\n5 6 7 8\n9 10\n")},
      {"a token too long late in the file", Grid(2, 2, "1 2\n3 " + std::string(2000, '4') + "\n")},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("grid.asc", c.grid);
    const std::string expected = ByTheLibrary(path);
    for (long long split = 0; split <= static_cast<long long>(c.grid.size()); ++split) {
      SCOPED_TRACE(split);
      ASSERT_EQ(ByTheCommand(path, TGridFileCensus::TPartition::At({split}), 2), expected);
    }
    EXPECT_EQ(ByTheCommand(path, TGridFileCensus::TPartition::Automatic(2), 2), expected);
    for (unsigned parts = 1; parts <= kMostParts; ++parts) {
      SCOPED_TRACE(parts);
      EXPECT_EQ(ByTheCommand(path, EvenParts(static_cast<long long>(c.grid.size()), parts), parts), expected);
    }
  }
}

TEST(OneCensusTwoPaths, ManyDistinctValuesAndALongWalk) {
  // Beyond the census's table (its values spill into buckets), and a walk long
  // enough to be printed on several threads.
  TempDir dir;
  const long ncols = 600;
  const long cells = 600L * 700;
  const std::string grid = Grid(ncols, cells / ncols, RandomCells(ncols, cells, 300000, 5));
  const std::string path = dir.Write("grid.asc", grid);
  const std::string expected = ByTheLibrary(path);
  ASSERT_NE(expected.rfind("thrown:", 0), 0u) << expected.substr(0, 100);
  const long long size = static_cast<long long>(grid.size());
  for (long long split : {0LL, size / 3, size / 2 + 1, size - 5, size + 1}) {
    SCOPED_TRACE(split);
    EXPECT_EQ(ByTheCommand(path, TGridFileCensus::TPartition::At({split}), 2), expected);
  }
  // The same bytes from one to eight parts, each count of parts printed on as
  // many threads.
  for (unsigned parts : {1u, 3u, 5u, kMostParts}) {
    SCOPED_TRACE(parts);
    EXPECT_EQ(ByTheCommand(path, EvenParts(size, parts), parts), expected);
  }
}
}  // namespace
