#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "TDecimalDigits.h"
#include "TDecimalParser.h"
#include "TDoubleBits.h"

// The census's reading of a plain decimal: a token counted by its digits, the
// value computed only for the distinct ones. Every text that Read accepts is one
// TDecimalParser::Parse accepts, and Value gives it exactly the value that Parse
// (and any correctly rounded conversion) gives: both factors of the value are
// exact doubles, so the one division or multiplication rounds correctly, which is
// Clinger's fast path (W. D. Clinger, "How to Read Floating Point Numbers
// Accurately", PLDI 1990). A census may then count such decimals by their digits
// and leave every other text to the general parse.
class TPlainDecimal {
 public:
  // The most digits of a plain decimal: 10^15 < 2^53 < 10^16, so every integer of
  // 15 digits is an exact double, and no more digits are (DBL_DIG).
  static constexpr int kMaxDigits = std::numeric_limits<double>::digits10;
  // 10^kMaxDigits: the digits of a plain decimal lie below it in magnitude.
  static constexpr auto kDigitsEnd = static_cast<std::int64_t>(TDoubleBits::PowerOfTen(kMaxDigits));

  // Reads a decimal other than zero whose value is a plain decimal's: an optional
  // sign and 1 to kMaxDigits digits with at most one decimal point ("1207.15",
  // "-9999", "5.", ".5"), and optionally an exponent of 1 to
  // TDecimalDigits::kMaxShortExponentDigits digits ("-3.142e-02", "5E+3") that
  // leaves the value an integer of at most kMaxDigits digits over at most
  // kMaxDigits powers of ten, or times at most kMaxDigits powers of ten with a
  // product of at most kMaxDigits digits. Gives the integer of its digits, signed,
  // and the number of its digits after the point, negative for a product:
  // "1207.15" and "1.20715e3" both give 120715 and 2, "5E+3" gives 5 and -3.
  // Returns false for any other text, zeros included (their sign would be lost in
  // the integer).
  static bool Read(const char* text, std::size_t length, std::int64_t& digits, int& decimals);

  // The value of a plain decimal, `decimals` from -kMaxDigits to kMaxDigits: its
  // integer and the power of ten are exact in a double, so the one division
  // rounds correctly; a product (negative decimals) is exact.
  static double Value(std::int64_t digits, int decimals) {
    assert(decimals >= -kMaxDigits && decimals <= kMaxDigits);
    return decimals >= 0 ? static_cast<double>(digits) / kPowers[decimals]
                         : static_cast<double>(digits) * kPowers[-decimals];
  }

  // The digits of `value` as a plain decimal with `decimals` (0 to kMaxDigits)
  // digits after the point: true when some integer of at most kMaxDigits digits,
  // not zero, has exactly this value under Value. So 1207.15, read from
  // "1207.15", has the digits 120715 with 2 decimals (and 1207150 with 3).
  static bool DigitsOf(double value, int decimals, std::int64_t& digits) {
    assert(decimals >= 0 && decimals <= kMaxDigits);
    const double scaled = value * kPowers[decimals];
    // Also false for NaN and the infinities.
    if (!(scaled > -kLimit && scaled < kLimit)) return false;
    digits = static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    return digits != 0 && Value(digits, decimals) == value;
  }

 private:
  // Whether the text is short enough for a plain decimal's value: a plain
  // decimal's length, or an exponent's letter where a short exponent would put
  // it. Longer texts, 17-digit values above all, are refused without a scan.
  static bool FitsShape(const char* text, std::size_t length);
  // Moves the point of `digits` with `decimals` decimals by `exponent` places,
  // when the value is still a plain decimal's; a point moved past the last digit
  // leaves negative decimals.
  static bool ShiftPoint(std::int64_t& digits, int& decimals, int exponent);
  // The rule above, for the debug builds' check of every text read.
  static bool ParsesAlike(const char* text, std::size_t length, std::int64_t digits, int decimals);

  // 10^0 to 10^kMaxDigits, all exact.
  static constexpr const double* kPowers = TDoubleBits::kExactPowers;
  static_assert(kMaxDigits <= TDoubleBits::kMaxExactPower, "the powers of a plain decimal are exact");
  static_assert(TDoubleBits::PowerOfTen(kMaxDigits) < TDoubleBits::kSignificandEnd &&
                    TDoubleBits::PowerOfTen(kMaxDigits + 1) > TDoubleBits::kSignificandEnd,
                "every integer of kMaxDigits digits, and not of one more, is an exact double");
  // The digits read into one integer must not wrap.
  static_assert(kMaxDigits <= TDecimalParser::kMaxSignificantDigits, "the digits fit the integer read");
  // A sign, the digits and a point: longer texts are no plain decimals.
  static constexpr std::size_t kMaxLength = kMaxDigits + 2;
  // The letter, a sign and the digits of a short exponent.
  static constexpr std::size_t kMaxExponentLength = TDecimalDigits::kMaxShortExponentDigits + 2;
  // A scaled value below this in magnitude rounds half up to at most kMaxDigits
  // digits: to at most 10^kMaxDigits - 1. Exact, as doubles near 10^15 < 2^50 lie
  // 2^-3 apart.
  static constexpr double kLimit = 1e15 - 0.5;
  static_assert(kLimit + 0.5 == TDoubleBits::PowerOfTen(kMaxDigits), "the limit lies half a unit under 10^kMaxDigits");
};

inline bool TPlainDecimal::FitsShape(const char* text, std::size_t length) {
  if (length <= kMaxLength) return true;
  if (length > kMaxLength + kMaxExponentLength) return false;
  for (const char* p = text + length - kMaxExponentLength; p < text + length - 1; ++p)
    if (*p == 'e' || *p == 'E') return true;
  return false;
}

inline bool TPlainDecimal::ShiftPoint(std::int64_t& digits, int& decimals, int exponent) {
  const int shift = exponent - decimals;
  if (shift <= 0) {
    if (-shift > kMaxDigits) return false;
    decimals = -shift;
    return true;
  }
  if (shift > kMaxDigits) return false;
  // Both factors and a product below kLimit are exact; a larger product rounds to
  // at least the limit.
  assert(digits > -kDigitsEnd && digits < kDigitsEnd);
  const double scaled = static_cast<double>(digits) * kPowers[shift];
  if (!(scaled > -kLimit && scaled < kLimit)) return false;
  decimals = -shift;
  return true;
}

inline bool TPlainDecimal::ParsesAlike(const char* text, std::size_t length, std::int64_t digits, int decimals) {
  double parsed;
  if (!TDecimalParser::Parse(text, length, parsed)) return false;
  const double value = Value(digits, decimals);
  return std::memcmp(&parsed, &value, sizeof value) == 0;
}

inline bool TPlainDecimal::Read(const char* text, std::size_t length, std::int64_t& digits, int& decimals) {
  if (!FitsShape(text, length)) return false;
  const char* const end = text + length;
  TDecimalDigits::TDigitsRead read;
  const char* const stop = TDecimalDigits::ReadDigitsAndPoint<false>(text, end, read);
  if (read.whole + read.fraction > kMaxDigits || read.integer == 0) return false;
  digits = read.negative ? -static_cast<std::int64_t>(read.integer) : static_cast<std::int64_t>(read.integer);
  decimals = read.fraction;
  if (stop != end) {
    int exponent;
    if (!TDecimalDigits::ReadShortExponent(stop, end, exponent) || !ShiftPoint(digits, decimals, exponent))
      return false;
  }
  assert(ParsesAlike(text, length, digits, decimals));
  return true;
}
