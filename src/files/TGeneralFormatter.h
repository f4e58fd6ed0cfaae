#pragma once

#include <cstddef>
#include <limits>

// Writes printf's %.<precision>g in the C locale. Values of at most
// kMaxFastDigits digits take a fast route: the significant digits are found by one
// multiplication with a near power of ten and written a word of characters at a
// time; like Grisu3 (F. Loitsch, "Printing Floating-Point Numbers Quickly and
// Accurately with Integers", PLDI 2010), the route gives up where its error bound
// cannot tell the rounding, and the value goes to the exact conversion,
// std::to_chars. No message is thrown here.
class TGeneralFormatter {
 public:
  // The precision of printf's %g when none is given.
  static constexpr int kDefaultPrecision = 6;
  // A precision of 0 is written as one of 1.
  static constexpr int kMinPrecision = 1;
  // 17 digits tell every two doubles apart (max_digits10); more tell nothing more.
  static constexpr int kMaxPrecision = std::numeric_limits<double>::max_digits10;

  // Enough room for any text written with a precision up to kMaxPrecision: the
  // longest, "-1.2345678901234567e-308", has 1 + kMaxPrecision + 1 + 5 characters.
  static constexpr std::size_t kBufferSize = 64;
  static_assert(1 + kMaxPrecision + 1 + 5 <= static_cast<int>(kBufferSize), "the buffer holds the longest text");

  // The magnitudes [low, high] that, with the sign of the value formatted, are
  // written as its very text; empty (low > high) when that is not told. Also the
  // decimal exponent of the text's first digit, where it was found.
  struct TSameText {
    // No double has this exponent: the least, of 4.9e-324, is -324.
    static constexpr int kNoExponent = -1000;
    double low = 1;
    double high = 0;
    int exponent = kNoExponent;
    bool Holds(double magnitude) const { return magnitude >= low && magnitude <= high; }
  };

  // %.<precision>g of `value`, precision from kMinPrecision to kMaxPrecision,
  // written to `out`, which holds kBufferSize characters; returns the number
  // written (no terminating NUL).
  static std::size_t Format(double value, int precision, char* out);
  // The same, and tells which other values share the text, so that a run of
  // values can reuse it. The exponent that `same` holds on the way in is tried
  // first: a run of values of one decade, formatted one after the other with
  // one TSameText, skips the search for it.
  static std::size_t Format(double value, int precision, char* out, TSameText& same);
};
