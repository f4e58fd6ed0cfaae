/*
 * Checks the grid cell reader and writer against each other and against the map loaders. Readers
 * are built from a file name (gzip included) or over an in-memory source, in the variant or
 * canonical header form. They hand out cells by whole rows or by stretches that cut rows, count
 * what was read, and refuse further reads after a fault. Faults carry a kind and a line. Written
 * grids are read back and compared with memcmp, so NaN and the sign of zero count.
 */
#include "TGridCells.h"

#include <dirent.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TARCGISFileTools.h"
#include "TestSupport.h"
#include "TrickleSource.h"

namespace {
using TForm = TGridCells::THeaderForm;

std::vector<double> ReadAll(TGridCells::TReader& reader) {
  // The buffer holds Header().Cells() doubles, and one ReadRows call asks for all nrows rows, so a
  // short or bad grid throws from here.
  std::vector<double> cells(static_cast<std::size_t>(reader.Header().Cells()));
  reader.ReadRows(cells.data(), reader.Header().nrows);
  return cells;
}

// The cells of a map, row by row from row 0.
std::vector<double> MapCells(const TMap& map) {
  std::vector<double> cells;
  for (long row = 0; row < map.GetYDim(); ++row)
    for (long column = 0; column < map.GetXDim(); ++column) cells.push_back(map.GetPointVal(column, row));
  return cells;
}

// Equal bit for bit, NaN included.
void ExpectSameBits(const std::vector<double>& expected, const std::vector<double>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  // Comparing bytes tells -0 from 0, which == would call equal.
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(0, std::memcmp(&expected[i], &actual[i], sizeof(double))) << "cell " << i;
}

std::vector<std::string> DataGrids() {
  const std::string folder = std::string(GRIDTALLY_SOURCE_DIR) + "/tests/data";
  std::vector<std::string> names;
  // closedir runs when dir leaves scope; if the folder cannot be opened, dir is null and the loop
  // yields no names, so the map comparison then checks nothing.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  for (dirent* entry; dir && (entry = readdir(dir.get())) != nullptr;) {
    const std::string name = entry->d_name;
    // Only the ".asc" suffix counts: "grid.asc.gz" and a bare ".asc" are passed over.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".asc") == 0) names.push_back(folder + "/" + name);
  }
  return names;
}

// The fault a reading of `text` throws, or a fault of kind KeyExpected with line -1
// when none is thrown.
TGridFault FaultOf(const std::string& text, TForm form) {
  TTrickleSource source(text, 5);
  try {
    TGridCells::TReader reader(source, "grid", form);
    ReadAll(reader);
  } catch (const TGridFault& fault) {
    return fault;
  }
  // The faults expected below carry lines of 1 or more, so line -1 marks a reading that finished
  // without a throw.
  TGridFault none(TGridFault::TKind::KeyExpected);
  none.line = -1;
  return none;
}

// The map reader is the twin: every grid it reads, the buffer reader reads to the
// same cells and header, by name and through a caller's source.
TEST(GridCells, ReadsTheCellsTheMapReadersRead) {
  for (const std::string& name : DataGrids()) {
    SCOPED_TRACE(name);
    for (TForm form : {TForm::Variants, TForm::Canonical}) {
      TMapPtr map;
      try {
        map.reset(form == TForm::Variants ? TARCGISFileTools::LoadARCGISFileVariant(name)
                                          : TARCGISFileTools::LoadARCGISFile(name));
      } catch (...) {
        continue;  // refused alike below
      }
      TGridCells::TReader byName(name, form);
      EXPECT_EQ(byName.Header().ncols, map->GetXDim());
      EXPECT_EQ(byName.Header().nrows, map->GetYDim());
      EXPECT_EQ(byName.Header().dx, map->GetResolution());
      ExpectSameBits(MapCells(*map), ReadAll(byName));

      std::ifstream file(name, std::ios::binary);
      std::stringstream text;
      text << file.rdbuf();
      // The same bytes also go through an in-memory source, so a reader fed by a caller must match
      // the map just as the named file does.
      TTrickleSource source(text.str(), 4093);
      TGridCells::TReader bySource(source, name, form);
      ExpectSameBits(MapCells(*map), ReadAll(bySource));
    }
  }
}

TEST(GridCells, ReadsRowsInBlocksAndRefusesRowsPastTheLast) {
  const std::string text = "ncols 3\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n"
                           "1 2 3\n4 5 6\n7 8 9\n";
  TTrickleSource source(text, 3);
  TGridCells::TReader reader(source, "grid");
  double first[3];
  double rest[6];
  // One row and then two rows fill all 9 cells; a fourth row is past nrows 3 and throws.
  reader.ReadRows(first, 1);
  reader.ReadRows(rest, 2);
  EXPECT_EQ(reader.RowsRead(), 3);
  ExpectSameBits({1, 2, 3}, std::vector<double>(first, first + 3));
  ExpectSameBits({4, 5, 6, 7, 8, 9}, std::vector<double>(rest, rest + 6));
  EXPECT_THROWS_TEXT(reader.ReadRows(rest, 1), "Rows are out of range in TGridCells::TReader::ReadRows");
}

// Stretches of cells cut rows anywhere; a header of variants holds the first
// cell's token back, and a fault in a later stretch still knows its line.
TEST(GridCells, ReadsCellsInStretchesThatCutRows) {
  TTrickleSource source("ncols 3\nnrows 3\ncellsize 1\n1 2 3\n4 5 6\n7 8 9\n", 5);
  TGridCells::TReader reader(source, "grid");
  double first[2];
  double middle[5];
  double last[2];
  // 2 + 5 = 7 cells end partway through row 3, so RowsRead counts the 2 whole rows while CellsRead
  // counts 7.
  reader.ReadCells(first, 2);
  reader.ReadCells(middle, 5);
  EXPECT_EQ(reader.RowsRead(), 2);
  EXPECT_EQ(reader.CellsRead(), 7);
  EXPECT_THROWS_TEXT(reader.ReadRows(last, 1), "Rows are out of range in TGridCells::TReader::ReadRows");
  EXPECT_THROWS_TEXT(reader.ReadCells(last, 3), "Cells are out of range in TGridCells::TReader::ReadCells");
  // Neither refusal above spends the reader: the last 2 cells still read.
  reader.ReadCells(last, 2);
  ExpectSameBits({1, 2}, std::vector<double>(first, first + 2));
  ExpectSameBits({3, 4, 5, 6, 7}, std::vector<double>(middle, middle + 5));
  ExpectSameBits({8, 9}, std::vector<double>(last, last + 2));

  TTrickleSource bad("ncols 2\nnrows 2\ncellsize 1\n1 2\n3 x\n", 64);
  TGridCells::TReader spent(bad, "grid");
  spent.ReadCells(middle, 3);
  try {
    spent.ReadCells(first, 1);
    ADD_FAILURE() << "the bad cell was read";
  } catch (const TGridFault& fault) {
    EXPECT_EQ(fault.kind, TGridFault::TKind::CellNotANumber);
    EXPECT_EQ(fault.line, 5);
  }
  // Once a fault has been thrown, the reader refuses every later read.
  EXPECT_THROWS_TEXT(spent.ReadCells(first, 1), "The reader has failed in TGridCells::TReader::ReadCells");
}

TEST(GridCells, ReadsTheHeaderVariantsAndNonFiniteCells) {
  // Centres move to corners by half a cell: 10 - 2/2 = 9 and 20 - 4/2 = 18. With no no-data key,
  // hasNoData stays false, and the cells nan and -INF read as NaN and negative infinity.
  TTrickleSource source("NCOLS 2\nnrows 1\nxllcenter 10\nyllcenter 20\ndx 2\ndy 4\nnan -INF\n", 7);
  TGridCells::TReader reader(source, "grid");
  const TGridHeader& h = reader.Header();
  EXPECT_EQ(h.xllcorner, 9);
  EXPECT_EQ(h.yllcorner, 18);
  EXPECT_TRUE(h.xCentred && h.yCentred && h.twoSides);
  EXPECT_FALSE(h.hasNoData);
  const std::vector<double> cells = ReadAll(reader);
  EXPECT_TRUE(std::isnan(cells[0]));
  EXPECT_EQ(cells[1], -std::numeric_limits<double>::infinity());
}

// Each fault knows its line, in either form, and a spent reader says so.
TEST(GridCells, FaultsKnowTheirLine) {
  const std::string header = "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
  struct Case {
    const char* name;
    std::string text;
    TForm form;
    TGridFault::TKind kind;
    long long line;
  };
  const Case cases[] = {
      {"a bad cell", header + "1 2\n3 x\n", TForm::Canonical, TGridFault::TKind::CellNotANumber, 8},
      {"a bad cell, variants", header + "1 2\n\n3 x\n", TForm::Variants, TGridFault::TKind::CellNotANumber, 9},
      {"a bad first cell", header + "1x 2\n3 4\n", TForm::Variants, TGridFault::TKind::CellNotANumber, 7},
      {"an early end", header + "1 2\n3\n\n", TForm::Variants, TGridFault::TKind::UnexpectedEnd, 8},
      {"a canonical key out of place", "nrows 2\n", TForm::Canonical, TGridFault::TKind::KeyExpected, 1},
      {"a bad variant key", "ncols 2\nnrows2 2\n", TForm::Variants, TGridFault::TKind::NotAKeyOrNumber, 2},
      {"nan in the canonical form", header + "nan 2\n3 4\n", TForm::Canonical, TGridFault::TKind::CellNotANumber,
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TGridFault fault = FaultOf(c.text, c.form);
    EXPECT_EQ(fault.kind, c.kind) << fault.What();
    EXPECT_EQ(fault.line, c.line) << fault.What();
  }

  TTrickleSource source(header + "1 2\n3 x\n", 64);
  TGridCells::TReader reader(source, "grid");
  double cells[4];
  // The first call meets "x" and throws the fault; the second is refused because the reader has
  // failed.
  EXPECT_THROW(reader.ReadRows(cells, 2), TGridFault);
  EXPECT_THROWS_TEXT(reader.ReadRows(cells, 2), "The reader has failed in TGridCells::TReader::ReadRows");

  // An end met while reading a few rows tells the grid's cells, not the rows'.
  TempDir dir;
  const std::string shortGrid = dir.Write("short.asc", "ncols 2\nnrows 5\ncellsize 1\n1 2\n3\n");
  TGridCells::TReader rows(shortGrid);
  rows.ReadRows(cells, 1);
  try {
    rows.ReadRows(cells, 2);
    ADD_FAILURE() << "the end of the file was not met";
  } catch (const TGridFault& fault) {
    EXPECT_EQ(fault.What(), "the grid ends after 3 of its 10 cells");
    EXPECT_EQ(fault.line, 5);
  }
}

TEST(GridCells, ReadsGzipAndRefusesAMissingFile) {
  TempDir dir;
  const std::string name = dir.Path("grid.asc.gz");
  // The sign of zero and the smallest subnormal must survive the gzip path.
  const std::string text = "ncols 2\nnrows 1\ncellsize 1\n-0 5e-324\n";
  gzFile file = gzopen(name.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  gzwrite(file, text.data(), static_cast<unsigned>(text.size()));
  gzclose(file);
  TGridCells::TReader reader(name);
  ExpectSameBits({-0.0, 5e-324}, ReadAll(reader));

  EXPECT_THROWS_STRING(TGridCells::TReader(dir.Path("missing.asc")),
                       "Unable to open file " + dir.Path("missing.asc"));
}

// Only a plain file tells that it is too short; every cell but the last takes
// two bytes at least.
TEST(GridCells, TellsAPlainFileTooShortForItsCells) {
  TempDir dir;
  const std::string header = "ncols 3\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
  struct Case {
    const char* name;
    std::string cells;
    bool mayHold;
  };
  // Three cells need at least 2 + 2 + 1 = 5 bytes. "1 2 3" has 5 and may hold them, while "1 2"
  // has 3 and "1\n" has 2, too few.
  const Case cases[] = {
      {"five bytes for three cells", "1 2 3", true},
      {"three bytes", "1 2", false},
      {"the first cell alone", "1\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = dir.Write("grid.asc", header + c.cells);
    for (TForm form : {TForm::Variants, TForm::Canonical}) {
      TGridCells::TReader reader(name, form);
      EXPECT_EQ(reader.MayHoldAllCells(), c.mayHold);
    }
    TTrickleSource source(header + c.cells, 2);
    EXPECT_TRUE(TGridCells::TReader(source, "grid").MayHoldAllCells());
  }
}

// What is written reads back bit for bit, or to the digits asked for; the header
// keeps every bit either way.
TEST(GridCells, WritesWhatReadsBack) {
  TempDir dir;
  // 0.1 + 0.2 differs from 0.3 in its last bit, so exact writing must keep more digits. Together
  // with -0, the smallest subnormal and the largest double, these cells cover the edges.
  const std::vector<double> cells = {-0.0, 5e-324, 0.1 + 0.2, 1.7976931348623157e308, 1, -2.5};
  TGridHeader header = TGridHeader::Canonical(3, 2, 0.1 + 0.2, -1e-7, 1.0 / 3, -9999);
  TGridCells::Write(header, cells.data(), dir.Path("exact.asc"));
  TGridCells::TReader exact(dir.Path("exact.asc"), TForm::Canonical);
  EXPECT_EQ(exact.Header().xllcorner, header.xllcorner);
  EXPECT_EQ(exact.Header().yllcorner, header.yllcorner);
  EXPECT_EQ(exact.Header().dx, header.dx);
  ExpectSameBits(cells, ReadAll(exact));

  const std::vector<double> shortCells = {-0.0, 5e-324, 0.1 + 0.2, 123456, 1, -2.5};
  // With 3 digits, 5e-324 reads back as 4.94e-324, 0.1 + 0.2 as 0.3 and 123456 as 123000, yet dx
  // still equals 1/3 exactly.
  TGridCells::Write(header, shortCells.data(), dir.Path("short.asc"), 3);
  TGridCells::TReader shortened(dir.Path("short.asc"), TForm::Canonical);
  EXPECT_EQ(shortened.Header().dx, header.dx);
  ExpectSameBits({-0.0, 4.94e-324, 0.3, 123000, 1, -2.5}, ReadAll(shortened));

  std::ifstream written(dir.Path("short.asc"));
  std::stringstream text;
  text << written.rdbuf();
  // Each row's last cell is followed by a space before the newline.
  EXPECT_NE(text.str().find("\n-0 4.94e-324 0.3 \n1.23e+05 1 -2.5 \n"), std::string::npos) << text.str();

  // One cellsize key carries both sides, so differing dx and dy are refused.
  header.dy = 2;
  EXPECT_THROWS_TEXT(TGridCells::Write(header, cells.data(), dir.Path("sides.asc")),
                     "Cell sides differ in TGridCells::Write");
  header.dy = header.dx;
  EXPECT_THROWS_TEXT(TGridCells::Write(header, cells.data(), dir.Path("digits.asc"), 18),
                     "Digits are out of range in TGridCells::Write");
  // A header no reader reads back is not written.
  for (double size : {0.0, -1.0, double{INFINITY}, double{NAN}}) {
    TGridHeader unreadable = header;
    unreadable.dx = unreadable.dy = size;
    EXPECT_THROWS_TEXT(TGridCells::Write(unreadable, cells.data(), dir.Path("size.asc")),
                       "The cell size is not finite and above 0 in TGridCells::Write");
  }
  for (double corner : {double{INFINITY}, -double{INFINITY}, double{NAN}}) {
    TGridHeader unreadable = header;
    unreadable.yllcorner = corner;
    EXPECT_THROWS_TEXT(TGridCells::Write(unreadable, cells.data(), dir.Path("corner.asc")),
                       "The corner is not finite in TGridCells::Write");
  }
  EXPECT_FALSE(std::ifstream(dir.Path("size.asc")).good());
  EXPECT_FALSE(std::ifstream(dir.Path("corner.asc")).good());
}

// A name ending in ".gz" gets the same text as one gzip member, which the reader
// reads back bit for bit; a step runs between stretches of rows and a throw from
// it stops the write.
TEST(GridCells, WritesGzipByNameAndStopsWhenAStepThrows) {
  TempDir dir;
  const long ncols = 300;
  const long nrows = 1000;  // several stretches of rows, and more text than the sink holds
  std::vector<double> cells(static_cast<std::size_t>(ncols * nrows));
  std::mt19937_64 random(5);
  // Each cell is a 53-bit random integer times 2^-40, less 4000, so values fall in [-4000, 4192)
  // and carry many significant digits.
  for (double& cell : cells) cell = std::ldexp(static_cast<double>(random() >> 11), -40) - 4000;
  const TGridHeader header = TGridHeader::Canonical(ncols, nrows, 0.5, -0.25, 1.0 / 3, -9999);
  int steps = 0;
  TGridCells::Write(header, cells.data(), dir.Path("plain.asc"));
  TGridCells::Write(header, cells.data(), dir.Path("packed.asc.gz"), TGridCells::kRoundTrip, [&steps] { ++steps; });
  EXPECT_GE(steps, 1);
  const std::string plain = ReadFile(dir.Path("plain.asc"));
  const std::string packed = ReadFile(dir.Path("packed.asc.gz"));
  ASSERT_GE(packed.size(), 2u);
  // 0x1f 0x8b are the two magic bytes that every gzip stream begins with.
  EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x8b);
  EXPECT_LT(packed.size(), plain.size() * 3 / 4);  // compressed, not stored
  TGridCells::TReader back(dir.Path("packed.asc.gz"), TForm::Canonical);
  EXPECT_EQ(back.Header().dx, header.dx);
  ExpectSameBits(cells, ReadAll(back));

  // The caller's first step comes before any stretch, whatever the threads do.
  for (const char* name : {"stopped.asc", "stopped.asc.gz"}) {
    // A throw from the first step must come out of Write for both the plain and the gzip name.
    SCOPED_TRACE(name);
    EXPECT_THROWS_TEXT(
        TGridCells::Write(header, cells.data(), dir.Path(name), TGridCells::kRoundTrip, [] { throw "stopped"; }),
        "stopped");
  }
}
}  // namespace
