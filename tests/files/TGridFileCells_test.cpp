#include "TGridFileCells.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TDescriptorSource.h"
#include "TGridFault.h"
#include "TestSupport.h"
#include "TrickleSource.h"

namespace {
using TForm = TGridCells::THeaderForm;
using TPartition = TGridFileCells::TPartition;

// The most parts tried.
const int kMostParts = 4;

// The cells' bits, or the fault with its kind, line and offset.
std::string Outcome(const std::vector<double>& cells) {
  std::string text;
  for (double cell : cells) {
    std::uint64_t bits;
    std::memcpy(&bits, &cell, sizeof bits);
    text += std::to_string(bits) + " ";
  }
  return text;
}

std::string Outcome(const TGridFault& fault) {
  return "fault " + std::to_string(static_cast<int>(fault.kind)) + " line " + std::to_string(fault.line) +
         " offset " + std::to_string(fault.offset) + ": " + fault.What();
}

// A reading from the front, through a source that hands out a few bytes at a time.
std::string FromTheFront(const std::string& text, TForm form) {
  TTrickleSource source(text, 7);
  try {
    TGridCells::TReader reader(source, "grid", form);
    std::vector<double> cells(static_cast<std::size_t>(reader.Header().Cells()));
    reader.ReadRows(cells.data(), reader.Header().nrows);
    return Outcome(cells);
  } catch (const TGridFault& fault) {
    return Outcome(fault);
  }
}

// A reading of the file in the given parts; the cells start after `header`.
std::string InParts(const std::string& path, const std::string& header, TForm form, const TPartition& partition) {
  const TGridCells::TReader reader(path, form);
  std::vector<double> cells(static_cast<std::size_t>(reader.Header().Cells()));
  try {
    TGridFileCells::Read(TDescriptorSource(path), reader.Header(), static_cast<long long>(header.size()), form,
                         partition, nullptr, cells.data());
    return Outcome(cells);
  } catch (const TGridFault& fault) {
    return Outcome(fault);
  }
}

// Parts cut anywhere read what a reading from the front reads: the same cells, or
// the same fault at the same place and line. A fault in an early part is the one
// reported though a later part fails too, and one in a late part though the parts
// before it succeed.
TEST(GridFileCells, PartsCutAnywhereReadAsAReadingFromTheFront) {
  TempDir dir;
  const std::string header = "ncols 6\nnrows 4\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
  const std::string nullHeader = "ncols 6\nnrows 4\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value null\n";
  const std::string rows = "1 2.5 -0 3e2 -9999 0.1\r\n7 8 9 10 11 12\n13\t14 15 16 17 18\n19 20 21 22 23 ";
  struct Case {
    const char* name;
    std::string cells;
    TForm form;
    const std::string* header;
  };
  const Case cases[] = {
      {"good cells", rows + "24\n", TForm::Canonical, &header},
      {"good cells and trailing tokens", rows + "24 25 x\n", TForm::Variants, &header},
      {"nan and inf of the variants", "nan " + rows.substr(2) + "-inf\n", TForm::Variants, &header},
      {"nan in the canonical form", "1 nan" + rows.substr(5) + "24\n", TForm::Canonical, &header},
      {"a bad first cell", "1x" + rows.substr(1) + "24\n", TForm::Variants, &header},
      {"a bad cell early", "1 2,5" + rows.substr(5) + "24\n", TForm::Canonical, &header},
      {"a bad cell late", rows + "2x4\n", TForm::Variants, &header},
      {"bad cells early and late", "1 2,5" + rows.substr(5) + "2x4\n", TForm::Variants, &header},
      {"an early end", rows + "\n\n", TForm::Variants, &header},
      {"an early end, canonical", rows, TForm::Canonical, &header},
      {"null cells of a grid whose no-data value is null", "null " + rows.substr(2) + "NULL\n", TForm::Variants,
       &nullHeader},
      {"null cells of any other grid", "1 null" + rows.substr(5) + "24\n", TForm::Variants, &header},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = *c.header + c.cells;
    const std::string path = dir.Write("grid.asc", text);
    const std::string expected = FromTheFront(text, c.form);
    const long long start = static_cast<long long>(c.header->size());
    const long long size = static_cast<long long>(text.size());
    for (long long parts = 1; parts <= kMostParts; ++parts) {
      std::vector<long long> even;
      for (long long i = 1; i < parts; ++i) even.push_back(start + (size - start) * i / parts);
      SCOPED_TRACE(std::to_string(parts) + " even parts");
      EXPECT_EQ(InParts(path, *c.header, c.form, TPartition::At(even)), expected);
    }
    for (long long split = start; split <= size; ++split) {
      SCOPED_TRACE(split);
      ASSERT_EQ(InParts(path, *c.header, c.form, TPartition::At({split})), expected);
    }
  }
}
}  // namespace
