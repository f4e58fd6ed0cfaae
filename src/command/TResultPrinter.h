#pragma once

#include <iosfwd>

class TCellCensus;
class TGridFileCensus;

// Writes gridtally's results: a line "value count" for every distinct value, in
// ascending order, the value as printf's %g. A long list is formatted on two
// threads, in stretches written in order.
class TResultPrinter {
 public:
  // Consumes the census. The stream's state tells whether the writes succeeded.
  static void Write(TGridFileCensus& values, std::ostream& out);
  // The same for one census of a whole grid.
  static void Write(TCellCensus& values, std::ostream& out);
};
