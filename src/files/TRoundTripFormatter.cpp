#include "TRoundTripFormatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "TLexicalRules.h"

namespace {
const int kMinDigits = TGeneralFormatter::kDefaultPrecision;
// max_digits10: 17 digits read back to every double.
const int kMaxDigits = TGeneralFormatter::kMaxPrecision;

// The significant digits of the shortest text that reads back to the value: no
// general-notation text with fewer digits reads back.
int ShortestDigits(double value) {
  char text[TRoundTripFormatter::kBufferSize];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  int digits = 0;
  for (const char* p = text; p < result.ptr && *p != 'e'; ++p) digits += TLexicalRules::IsDigit(*p);
  return digits;
}

// The next precision to try once `tried` digits failed to read back.
int NextPrecision(int tried, double value) {
  return tried == kMinDigits ? std::max(tried + 1, ShortestDigits(value)) : tried + 1;
}
}  // namespace

std::size_t TRoundTripFormatter::Format(double value, char* out) {
  std::size_t length = 0;
  for (int digits = kMinDigits; digits <= kMaxDigits; digits = NextPrecision(digits, value)) {
    length = TGeneralFormatter::Format(value, digits, out);
    double back = 0;
    const auto parsed = std::from_chars(out, out + length, back);
    if (parsed.ec == std::errc() && (back == value || std::isnan(value)) && std::signbit(back) == std::signbit(value))
      break;
  }
  return length;
}
