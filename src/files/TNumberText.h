#pragma once

#include <cstddef>
#include <cstdint>

#include "TDecimalParser.h"
#include "TDoubleBits.h"
#include "TPlainDecimal.h"

// The reading of number texts under the names that the scanner, the header
// dialects and the census know it by. Each name passes to the class that does the
// work: TDecimalParser reads a decimal, TPlainDecimal is the census's reading of
// a plain decimal, TDoubleBits the fields of a double. New code names those
// classes; the writing of number texts is TGeneralFormatter's and
// TRoundTripFormatter's.
class TNumberText {
 public:
  static bool ParseDecimal(const char* text, std::size_t length, double& value) {
    return TDecimalParser::Parse(text, length, value);
  }

  static constexpr int kMaxPlainDigits = TPlainDecimal::kMaxDigits;
  static bool ReadPlainDecimal(const char* text, std::size_t length, std::int64_t& digits, int& decimals) {
    return TPlainDecimal::Read(text, length, digits, decimals);
  }
  static double PlainDecimalValue(std::int64_t digits, int decimals) { return TPlainDecimal::Value(digits, decimals); }
  static bool DecimalDigits(double value, int decimals, std::int64_t& digits) {
    return TPlainDecimal::DigitsOf(value, decimals, digits);
  }

  static constexpr int kMaxBiasedExponent = TDoubleBits::kMaxBiasedExponent;
  static int BiasedExponent(double value) { return TDoubleBits::BiasedExponent(value); }
};
