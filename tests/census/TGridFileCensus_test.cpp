#include "TGridFileCensus.h"

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "TDescriptorSource.h"
#include "TGridFault.h"
#include "TLenientCellRule.h"
#include "TLineEnds.h"
#include "TestSupport.h"

namespace {
using Counts = std::vector<std::pair<std::string, long>>;

// The most parts tried.
const long long kMostParts = 8;

// A value written exactly, sign of zero included.
std::string Format17(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The walk with each value written exactly.
Counts Walk(TGridFileCensus& census) {
  Counts counts;
  census.ForEachAscending([&counts](double value, long count) { counts.emplace_back(Format17(value), count); });
  return counts;
}

using TPartition = TGridFileCensus::TPartition;

// The text of what `work` throws, a fault with the line gridcensus tells from its
// offset, or what it returns.
std::string TextWithLine(const std::string& path, const std::function<std::string()>& work) {
  return TextOrThrown([&] {
    try {
      return work();
    } catch (const TGridFault& fault) {
      const TDescriptorSource file(path);
      const long long line = fault.kind == TGridFault::TKind::UnexpectedEnd
                                 ? TLineEnds::LastTextLineBefore(file, fault.offset)
                                 : TLineEnds::LineAt(file, fault.offset);
      throw "line " + std::to_string(line) + " " + fault.ReaderMessage();
    }
  });
}

// What the census of the file gives: its walk, or the text it throws.
std::string Outcome(const std::string& path, const TPartition& partition) {
  return TextWithLine(path, [&] {
    TGridFileCensus census(path, nullptr, partition);
    std::string text;
    for (const auto& c : Walk(census)) text += c.first + " " + std::to_string(c.second) + "\n";
    return text;
  });
}

// The cuts of `parts` parts, the first cut at `first` and the others `step` bytes
// apart.
TPartition Cuts(long long first, long long parts, long long step) {
  std::vector<long long> starts;
  for (long long i = 1; i < parts; ++i) starts.push_back(first + (i - 1) * step);
  return TPartition::At(starts);
}

std::string Grid(int ncols, int nrows, const std::string& cells) { return GridText(ncols, nrows, cells); }

TEST(GridFileCensus, PartsCutAnywhereCountAsOneReading) {
  // Every split offset, from before the cells to past the end, must give the result
  // of a reading in one part: the same counts, the same form of zero (here -0 comes
  // first column by column, though +0 comes first in the file), the same failure at
  // the same place and line, and trailing tokens past the grid ignored. So must
  // three to eight parts, short and long, cut anywhere: a bad cell in an early part
  // is the one reported though later parts fail too, and one in a late part though
  // the parts before it succeed.
  TempDir dir;
  struct Case {
    const char* name;
    std::string grid;
  };
  const std::string longToken = "1." + std::string(60, '5');
  // Long rows with every kind of white space, read sixteen bytes at a time.
  std::string spaced;
  const char* const spaces[] = {" ", "\t", "\r\n", "\v", "\f", "  \n"};
  for (int i = 0; i < 120; ++i) spaced += std::to_string(i % 13 * 7) + "." + std::to_string(i % 4) + spaces[i % 6];
  std::string highByte = spaced;
  highByte.replace(highByte.size() - 40, 1, "\x80");
  const Case cases[] = {
      {"values of every kind", Grid(4, 3,
                                    "12 0 " + longToken +
                                        " 7.25e1\r\n-9999 3.5 12 1e-310\n"
                                        "-0 12.000 -9999 4512345.5\t\n")},
      {"every white space", Grid(40, 3, spaced)},
      {"a byte above ASCII late in the cells", Grid(40, 3, highByte)},
      {"trailing tokens", Grid(2, 2, "1 2\n3 4\n5 x y z\n")},
      {"a bad cell", Grid(3, 2, "1 2 3\n4 5x 6\n")},
      {"two bad cells", Grid(3, 2, "1 a 3\n4 5 b\n")},
      {"too few cells", Grid(3, 2, "1 2 3\n4 5\n")},
      {"no white space before the first cell",
       "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n"
       "NODATA_value -9999 5 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("grid.asc", c.grid);
    const long long size = static_cast<long long>(c.grid.size());
    const std::string whole = Outcome(path, TPartition::At({size + 1}));
    EXPECT_EQ(Outcome(path, TPartition::Automatic(kMostParts)), whole);
    for (long long split = 0; split <= size; ++split) {
      SCOPED_TRACE(split);
      ASSERT_EQ(Outcome(path, TPartition::At({split})), whole);
    }
    // Parts of one byte and of a few tokens at every offset; parts of even size
    // at a few.
    for (long long parts = 3; parts <= kMostParts; ++parts) {
      const bool fewest = parts == 3 || parts == kMostParts;
      for (long long step : {1LL, 7LL, size / parts}) {
        if (!fewest && step != size / parts) continue;
        for (long long first = 0; first <= size; first += fewest ? 2 : 7) {
          SCOPED_TRACE(std::to_string(parts) + " parts " + std::to_string(step) + " bytes apart from " +
                       std::to_string(first));
          ASSERT_EQ(Outcome(path, Cuts(first, parts, step)), whole);
        }
      }
    }
  }
  // The one-part results themselves.
  EXPECT_EQ(Outcome(dir.Write("a.asc", cases[0].grid), TPartition::Automatic(1)),
            "-9999 2\n-0 2\n9.9999999999999694e-311 1\n1.5555555555555556 1\n3.5 1\n12 3\n72.5 1\n4512345.5 1\n");
}
// The sort after the reading calls onRead again between pieces of its work, so
// that a caller can stop it as it stops the reading: by a throw from onRead.
TEST(GridFileCensus, TheSortAfterTheReadingStopsWhenOnReadThrows) {
  TempDir dir;
  // More distinct values than the census's table holds, so that most are sorted
  // in buckets.
  std::string cells;
  const int kCells = 200000;
  for (int i = 0; i < kCells; ++i) cells += std::to_string(i * 7919 % kCells) + ".5 ";
  const std::string path = dir.Write("distinct.asc", Grid(kCells / 100, 100, cells));
  // One part, and two parts each sorted on its own thread: the calls of the first
  // part's thread, which alone calls onRead, are then the same in every run.
  for (const TPartition& partition :
       {TPartition::Automatic(1), TPartition::At({static_cast<long long>(cells.size() / 2)})}) {
    long calls = 0;
    {
      TGridFileCensus census(
          path, [&calls](unsigned long long) { ++calls; }, partition);
    }
    // The reading of a file this small calls onRead a few times at most: the
    // rest are the sort's.
    ASSERT_GE(calls, static_cast<long>(TKeyBuckets::kBuckets));
    long call = 0;
    EXPECT_THROWS_TEXT(TGridFileCensus(
                           path,
                           [&call, calls](unsigned long long) {
                             if (++call == calls) throw "stopped";
                           },
                           partition),
                       "stopped");
  }
}

TEST(GridFileCensus, BlocksOfPlainDecimalsCountAsTheirValues) {
  // Cells enough for blocks of 64 bytes to be read at once where the machine
  // does: plain decimals of up to sixteen bytes, zeros of both signs and forms,
  // and a few tokens that leave their blocks to the reading token by token. The
  // counts are held against the values the test wrote, and the zero against the
  // first zero column by column: the "-0.00" of column 0, though "0" comes first
  // in the file, in whatever parts the file is read.
  const char* const tokens[] = {"12.5",        "-3",      "7.25", "100", "1e2",         "5.",    "0",
                                "-0.0",        "0.000",   "-0",   ".5",  "2211.626603", "-9999", "538.030029296875",
                                "-1234567.25", "3297.84", "00042"};
  const double values[] = {12.5,        -3,      7.25, 100, 100,         5,     0,
                           -0.0,        0,       -0.0, 0.5, 2211.626603, -9999, 538.030029296875,
                           -1234567.25, 3297.84, 42};
  const std::size_t kinds = sizeof tokens / sizeof tokens[0];
  const long ncols = 37;
  const long nrows = 29;
  std::mt19937 random(11);
  std::map<double, long> expected;
  std::string cells;
  for (long row = 0; row < nrows; ++row) {
    for (long column = 0; column < ncols; ++column) {
      std::size_t kind = random() % kinds;
      // Column 0 holds no zero but "-0.0" in row 7; row 0 starts with "0" after it.
      if (column == 0) kind = row == 7 ? 7 : 0;
      if (row == 0 && column == 1) kind = 6;
      cells += tokens[kind];
      cells += column + 1 == ncols ? "\n" : (random() % 5 == 0 ? "\t" : " ");
      ++expected[values[kind]];
    }
  }
  std::string text;
  for (const auto& e : expected)
    text += (e.first == 0 ? std::string("-0") : Format17(e.first)) + " " + std::to_string(e.second) + "\n";
  TempDir dir;
  const std::string grid = Grid(ncols, nrows, cells);
  const std::string path = dir.Write("grid.asc", grid);
  const long long size = static_cast<long long>(grid.size());
  EXPECT_EQ(Outcome(path, TPartition::At({size + 1})), text);
  EXPECT_EQ(Outcome(path, TPartition::Automatic(kMostParts)), text);
  for (long long split = 0; split <= size; split += 61) {
    SCOPED_TRACE(split);
    ASSERT_EQ(Outcome(path, TPartition::At({split})), text);
  }
}

TEST(GridFileCensus, CellsAfterAHeaderReadElsewhereSplitAnywhereCountAsOneReading) {
  // A header of other keys, read by another reader, which says where the cells
  // start; the cells read by the lenient rule, NaN and the infinities included.
  const std::string header = "NCOLS 3\n# made by hand\nNROWS 3\ndx 1\ndy 1\n";
  const std::string cells = "1 nan 2\r\n-inf 0 -0\n2 NaN 1e3";
  const std::string grid = header + cells;
  TGridHeader layout;
  layout.ncols = 3;
  layout.nrows = 3;
  TempDir dir;
  const std::string path = dir.Write("grid.asc", grid);
  const auto outcome = [&](const TPartition& partition) {
    return TextWithLine(path, [&] {
      TGridFileCensus census(path, layout, static_cast<long long>(header.size()), TLenientCellRule::Rule(), nullptr,
                             partition);
      std::string text = "nan " + std::to_string(census.NaNCount()) + "\n";
      for (const auto& c : Walk(census)) text += c.first + " " + std::to_string(c.second) + "\n";
      return text;
    });
  };
  const long long size = static_cast<long long>(grid.size());
  const std::string whole = outcome(TPartition::At({size + 1}));
  EXPECT_EQ(whole, "nan 2\n-inf 1\n0 2\n1 1\n2 2\n1000 1\n");
  for (long long split = 0; split <= size; ++split) {
    SCOPED_TRACE(split);
    ASSERT_EQ(outcome(TPartition::At({split})), whole);
  }
  for (long long parts = 3; parts <= kMostParts; parts += kMostParts - 3) {
    for (long long first = 0; first <= size; ++first) {
      SCOPED_TRACE(std::to_string(parts) + " parts from " + std::to_string(first));
      ASSERT_EQ(outcome(Cuts(first, parts, 2)), whole);
    }
  }
}
}  // namespace
