#pragma once

#include <cstddef>

#include "TGeneralFormatter.h"

// Writes a double in general notation with the fewest significant digits, from
// the default precision of %g on, that read back to the same double. No message
// is thrown here.
class TRoundTripFormatter {
 public:
  static constexpr std::size_t kBufferSize = TGeneralFormatter::kBufferSize;

  // %.6g where that reads back, else %.7g, ... up to %.17g, which always does;
  // the sign of a zero included. `out` holds kBufferSize characters; returns the
  // number written (no terminating NUL).
  //
  // Six digits carry most values, so only when they fail is the shortest text
  // sought: std::to_chars without a precision writes the fewest digits that read
  // back (libstdc++ finds them by Ryu: U. Adams, "Ryu: Fast Float-to-String
  // Conversion", PLDI 2018), and every precision below their count is skipped.
  // Each text is read back by std::from_chars before it is taken.
  static std::size_t Format(double value, char* out);
};
