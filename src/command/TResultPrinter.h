#pragma once

#include <iosfwd>

class TMergedCensus;

// Writes gridtally's results: a line "value count" for every distinct value, in
// ascending order, the value as printf's %g. A long list is formatted on several
// threads, in stretches written in order.
class TResultPrinter {
 public:
  // Consumes the census, and formats on at most `threads` threads, the caller's
  // among them. The stream's state tells whether the writes succeeded.
  static void Write(TMergedCensus& values, std::ostream& out, unsigned threads);
};
