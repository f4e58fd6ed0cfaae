#pragma once

#include <functional>

#include "TGridCells.h"
#include "TGridDialect.h"
#include "TGridFileParts.h"

class TDescriptorSource;
struct TGridHeader;

// The cells of a grid in a plain regular file read in parts at once, each part on
// a thread of its own straight into its own rows of the caller's block, laid out
// as TGridCells lays it out.
class TGridFileCells {
 public:
  using TPartition = TGridFileParts::TPartition;

  // Reads the header's cells, which start `cellsStart` bytes into the file's input,
  // by the cell rule of `form`, into `cells` (header.Cells() doubles), in the parts
  // of `partition`. onRead(bytes), when given, is called on the caller's thread
  // with the bytes taken in so far. A fault is the one a reading from start to end
  // meets first, with its offset and line; other failures are TGridFileParts's.
  static void Read(const TDescriptorSource& file, const TGridHeader& header, long long cellsStart,
                   TGridCells::THeaderForm form, const TPartition& partition,
                   const std::function<void(unsigned long long)>& onRead, double* cells);

  // The cell rule of a header read in `form`: the canonical reader's, or the
  // variants' rule for that header (TGridDialect::CellRule).
  static TGridDialect::TCellParse CellRule(TGridCells::THeaderForm form, const TGridHeader& header);
};
