#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

// Reads a decimal text into the nearest double (ties to even), as a correctly
// rounded conversion does. Each stage answers or gives way to the next:
//
//   ReadSignificand   the sign, up to kMaxSignificantDigits digits as one integer
//                     w and a power of ten q, so that the value is w * 10^q
//                     (TDecimalDigits: SWAR, eight digits at a time); w = 0
//                     is a zero at once
//   ClingerFastPath   w and 10^q both exact doubles: one multiplication or
//                     division rounds correctly
//   EiselLemire       w times a 128-bit truncation of 10^q tells the rounding,
//                     all but always
//   ExactFallback     the standard library's correctly rounded conversion, for
//                     longer texts, ambiguous roundings and results outside the
//                     normal doubles
//
// No message is thrown here: a text that is not a number shows in the result.
class TDecimalParser {
 public:
  // Reads a token that is one decimal number from end to end: an optional sign,
  // digits with an optional fraction (".5" and "5." included), an optional
  // exponent. An underflow reads as its nearest value (a signed zero or a
  // subnormal); overflow, "inf", "nan", hexadecimal and trailing characters are
  // refused. Returns false, leaving `value` unspecified, when the token is not
  // such a number.
  static bool Parse(const char* text, std::size_t length, double& value);

  // The most significant digits that ReadSignificand holds in a 64-bit integer:
  // 10^19 - 1 < 2^64 (about 1.8e19) <= 10^20 - 1.
  static constexpr int kMaxSignificantDigits = std::numeric_limits<std::uint64_t>::digits10;
  static_assert(kMaxSignificantDigits == 19, "19 digits fit a 64-bit integer, 20 do not");

  // Stage 2, Clinger's fast path (W. D. Clinger, "How to Read Floating Point
  // Numbers Accurately", PLDI 1990): when w < 2^53 and |q| <= 22, w and 10^|q| are
  // exact doubles (TDoubleBits::kMaxExactPower) and one IEEE multiplication (q >= 0) or division
  // (q < 0) rounds the exact value correctly. Sets `magnitude` to w * 10^q and
  // returns true, or returns false when w or q is out of that range.
  static bool ClingerFastPath(std::uint64_t digits, int power, double& magnitude);

  // Stage 3, the Eisel-Lemire method (D. Lemire, "Number Parsing at a Gigabyte
  // per Second", Software: Practice and Experience 51(8), 2021): w * 10^q rounded
  // to a normal double by one 64 x 128-bit product with the truncated power of
  // ten of TPowerTable.inc. Sets `magnitude` and returns true, or returns false
  // when a halfway point between two doubles lies within the truncation's error
  // or the result is no normal double. `digits` must not be 0.
  static bool EiselLemire(std::uint64_t digits, int power, double& magnitude);

 private:
  // Stage 1: reads a whole token of Parse's shape with at most
  // kMaxSignificantDigits significant digits (leading zeros are not counted) and
  // an exponent that TDecimalDigits::ReadShortExponent reads: its sign, its
  // significant digits as an integer, and the power of ten that scales them.
  // "-0.0123e-2" gives 123 and -6.
  static bool ReadSignificand(const char* text, std::size_t length, bool& negative, std::uint64_t& digits, int& power);

  // Stage 4: Parse by std::from_chars alone, with an underflow read by strtod.
  static bool ExactFallback(const char* text, std::size_t length, double& value);
};
