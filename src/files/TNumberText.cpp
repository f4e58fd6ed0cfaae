#include "TNumberText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TMachineWords.h"

namespace {
const int kMinRoundTripDigits = 6;
// The fast general-notation path works with at most this many digits: the scaled
// value then stays below 1e9, where a multiplication within two roundings is off
// by far less than kTieMargin.
const int kMaxFastDigits = 9;
const double kTieMargin = 1e-6;
// The fast path writes its text by stores of whole words alone, each part in
// place: nothing written is read back while the stores may still be on their way.
// "0." and the most zeros that fixed notation puts before the digits, as a word of
// characters.
const std::uint64_t kLeadingZeros = 0x303030302E30u;  // "0.0000", the first character lowest
const int kWordCharacters = 8;
// Far beyond the rounding of the bounds of a text's magnitudes (a few units of
// 2^-53), far below the width of a digit.
const double kSameTextMargin = 0x1p-40;
// Powers of ten that a double holds exactly.
const int kMaxExactPower = 22;
constexpr double kExactPowers[kMaxExactPower + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const int kMaxRoundTripDigits = 17;
// Longer tokens are refused by the reader long before they get here; this bounds
// the copy made for the C library's fallback conversion.
const std::size_t kMaxFallbackLength = 4096;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// magnitude * 10^power with a single rounding, or false when 10^|power| is not exact.
bool ScaleByPowerOfTen(double magnitude, int power, double& scaled) {
  if (power > kMaxExactPower || power < -kMaxExactPower) return false;
  scaled = power >= 0 ? magnitude * kExactPowers[power] : magnitude / kExactPowers[-power];
  return true;
}

// The nearest doubles to 10^power for |power| up to kMaxExactPower, from the
// lowest power up: exact for the positive powers.
struct TNearPowers {
  double of[2 * kMaxExactPower + 1];
  constexpr TNearPowers() : of() {
    for (int i = 0; i <= kMaxExactPower; ++i) {
      of[kMaxExactPower + i] = kExactPowers[i];
      of[kMaxExactPower - i] = 1 / kExactPowers[i];
    }
  }
};
constexpr TNearPowers kNearPowers;

// magnitude * 10^power within two roundings (a relative error below 2^-52) by
// one multiplication, where a division would cost many times more; false when
// 10^|power| is not exact.
bool ScaleNearly(double magnitude, int power, double& scaled) {
  if (static_cast<unsigned>(power + kMaxExactPower) > 2u * kMaxExactPower) return false;
  scaled = magnitude * kNearPowers.of[power + kMaxExactPower];
  return true;
}

// floor(log10(2^power)) for the binary exponents of a double, exactly: log10(2)
// as a fraction over 2^kLog10Of2Shift. The power is first raised by
// 2^kLog10Of2Shift, whose part of the product is a whole number, so that the
// shift floors a product that is never negative.
const std::int64_t kLog10Of2Scaled = 78913;
const int kLog10Of2Shift = 18;
int FloorLog10OfPowerOf2(int power) {
  const std::int64_t raised = static_cast<std::int64_t>(power) + (std::int64_t{1} << kLog10Of2Shift);
  return static_cast<int>(((raised * kLog10Of2Scaled) >> kLog10Of2Shift) - kLog10Of2Scaled);
}

// The significant digits of `magnitude` rounded to `precision` digits when the
// first of them has the decimal exponent `exponent`: an integer in
// [10^(precision-1), 10^precision]. Returns false when the magnitude has another
// exponent, or when one rounded multiplication cannot tell the correct rounding (a
// value near a tie, or out of the range of exact powers).
bool RoundAtExponent(double magnitude, int precision, int exponent, std::uint64_t& digits) {
  double scaled;
  if (!ScaleNearly(magnitude, precision - 1 - exponent, scaled)) return false;
  // Written so that NaN fails too.
  if (!(scaled >= kExactPowers[precision - 1] && scaled < kExactPowers[precision])) return false;
  // Below 10^9 the truncation is the floor.
  const auto whole = static_cast<std::uint64_t>(scaled);
  const double fraction = scaled - static_cast<double>(whole);
  if (std::fabs(fraction - 0.5) < kTieMargin) return false;
  digits = whole + (fraction > 0.5 ? 1 : 0);
  return true;
}

// The significant digits of |value| rounded to `precision` digits, as an integer in
// [10^(precision-1), 10^precision), and the decimal exponent of the first one,
// `exponent` tried first. Returns false when one rounded multiplication cannot
// tell the correct rounding (a value near a tie, or out of the range of exact
// powers): the caller then uses the exact conversion.
bool RoundToDigits(double value, int precision, std::uint64_t& digits, int& exponent) {
  const double magnitude = std::fabs(value);
  if (!RoundAtExponent(magnitude, precision, exponent, digits)) {
    const int biased = TNumberText::BiasedExponent(magnitude);
    if (biased == 0 || biased == TNumberText::kMaxBiasedExponent) return false;  // zero, subnormal, infinite or NaN
    // The estimate is at most one below the true exponent.
    exponent = FloorLog10OfPowerOf2(biased - TNumberText::kExponentBias);
    if (!RoundAtExponent(magnitude, precision, exponent, digits) &&
        !RoundAtExponent(magnitude, precision, ++exponent, digits))
      return false;
  }
  if (digits == static_cast<std::uint64_t>(kExactPowers[precision])) {
    digits /= 10;
    ++exponent;
  }
  return true;
}

// The magnitudes that round to `digits` units of 10^power, narrowed by kSameTextMargin:
// those strictly between (digits - 1/2) and (digits + 1/2) units, and not below
// digits units when digits is the lowest of its count (below it the exponent drops).
void SameDigits(std::uint64_t digits, int power, bool lowest, TNumberText::TSameText& same) {
  const double whole = static_cast<double>(digits);
  double low;
  double high;
  if (!ScaleNearly(lowest ? whole : whole - 0.5, power, low) || !ScaleNearly(whole + 0.5, power, high)) return;
  same.low = low * (1 + kSameTextMargin);
  same.high = high * (1 - kSameTextMargin);
}

// The text of the last n (at most kWordCharacters) digits of a number below 10^8,
// as a word of characters, the first lowest.
std::uint64_t DigitsWord(std::uint32_t number, int n) {
  return TMachineWords::EightDigitsText(number) >> (8 * (kWordCharacters - n));
}

// The text of the n digits (at most kMaxFastDigits) of a number: its first eight
// characters as a word of characters, the ninth apart, and how many of the digits
// are left once the trailing zeros go.
struct TDigitText {
  std::uint64_t first;
  char ninth;
  int kept;

  TDigitText(std::uint64_t digits, int n) {
    static_assert(kMaxFastDigits <= kWordCharacters + 1, "a word and one character hold the digits");
    const bool nine = n > kWordCharacters;
    const int shown = nine ? kWordCharacters : n;
    first = DigitsWord(static_cast<std::uint32_t>(nine ? digits / 10 : digits), shown);
    ninth = nine ? static_cast<char>('0' + digits % 10) : 0;
    if (ninth != 0 && ninth != '0') {
      kept = n;
    } else {
      // The first digit is not 0, so some character of the digits is not '0'.
      const std::uint64_t values = (first ^ TMachineWords::kZeroCharacters) << (8 * (kWordCharacters - shown));
      kept = (63 - TMachineWords::LeadingZeros(values)) / 8 + 1 - (kWordCharacters - shown);
    }
  }

  // Stores the digits at `out`; a few characters beyond them may be overwritten.
  void Store(char* out) const {
    TMachineWords::StoreText(out, first);
    out[kWordCharacters] = ninth;
  }

  // The characters from the given one (1 to kWordCharacters) on, as a word.
  std::uint64_t From(int character) const {
    const std::uint64_t rest = character < kWordCharacters ? first >> (8 * character) : 0;
    return rest | static_cast<std::uint64_t>(static_cast<unsigned char>(ninth)) << (8 * (kWordCharacters - character));
  }
};

// Writes the digits with a point after the first `before` of them when more than
// those are kept, and returns the end.
char* WriteWithPoint(const TDigitText& text, int before, char* out) {
  text.Store(out);
  if (text.kept <= before) return out + before;
  out[before] = '.';
  TMachineWords::StoreText(out + before + 1, text.From(before));
  return out + text.kept + 1;
}
}  // namespace

std::size_t TNumberText::FormatGeneral(double value, int precision, char* out) {
  TSameText same;
  return FormatGeneral(value, precision, out, same);
}

std::size_t TNumberText::FormatGeneral(double value, int precision, char* out, TSameText& same) {
  std::uint64_t digits;
  int exponent = same.exponent;
  same = TSameText{};
  if (precision >= 1 && precision <= kMaxFastDigits && RoundToDigits(value, precision, digits, exponent)) {
    same.exponent = exponent;
    SameDigits(digits, exponent - precision + 1, digits == static_cast<std::uint64_t>(kExactPowers[precision - 1]),
               same);
    // printf's %g: trailing zeros go, then fixed notation for exponents from -4 to
    // precision - 1, exponent notation otherwise.
    const TDigitText text(digits, precision);
    char* p = out;
    if (value < 0) *p++ = '-';
    if (exponent >= -4 && exponent < precision) {
      if (exponent < 0) {
        TMachineWords::StoreText(p, kLeadingZeros);
        p += 1 - exponent;
        text.Store(p);
        p += text.kept;
      } else {
        // The digits up to the point are all shown, the zeros among them too.
        p = WriteWithPoint(text, exponent + 1, p);
      }
    } else {
      p = WriteWithPoint(text, 1, p);
      *p++ = 'e';
      *p++ = exponent < 0 ? '-' : '+';
      const int shown = exponent < 0 ? -exponent : exponent;
      const int n = shown >= 100 ? 3 : 2;
      TMachineWords::StoreText(p, DigitsWord(static_cast<std::uint32_t>(shown), n));
      p += n;
    }
    return static_cast<std::size_t>(p - out);
  }
  const auto result = std::to_chars(out, out + kBufferSize, value, std::chars_format::general, precision);
  return static_cast<std::size_t>(result.ptr - out);
}

namespace {
// The significant digits of the shortest text that reads back to the value: no
// general-notation text with fewer digits reads back.
int ShortestDigits(double value) {
  char text[TNumberText::kBufferSize];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  int digits = 0;
  for (const char* p = text; p < result.ptr && *p != 'e'; ++p) digits += IsDigit(*p);
  return digits;
}

// The next precision to try once `tried` digits failed to read back. Six digits
// carry most values, so the shortest text is only sought when they fail; the
// search then skips every precision that cannot read back.
int NextPrecision(int tried, double value) {
  return tried == kMinRoundTripDigits ? std::max(tried + 1, ShortestDigits(value)) : tried + 1;
}
}  // namespace

std::size_t TNumberText::FormatRoundTrip(double value, char* out) {
  std::size_t length = 0;
  for (int digits = kMinRoundTripDigits; digits <= kMaxRoundTripDigits; digits = NextPrecision(digits, value)) {
    length = FormatGeneral(value, digits, out);
    double back = 0;
    const auto parsed = std::from_chars(out, out + length, back);
    if (parsed.ec == std::errc() && (back == value || std::isnan(value)) && std::signbit(back) == std::signbit(value))
      break;
  }
  return length;
}

namespace {
// 10^q as a 128-bit integer and a binary exponent: floor(10^q / 2^exponent),
// the integer's highest bit set.
struct TPowerOfTen {
  std::uint64_t high;
  std::uint64_t low;
  int exponent;
};
#include "TPowerTable.inc"

// The product of a normalised integer and a table entry has 191 or 192 bits; the
// 53 bits of a double's significand are the highest, and this many bits of the
// highest word, or one more, lie under them.
const int kBitsUnderSignificand = 10;
const int kProductBitsUnderWord = 64 + 64;
const std::uint64_t kSignificandEnd = std::uint64_t{1} << (TNumberText::kMantissaBits + 1);

}  // namespace

inline bool TNumberText::ReadWideDecimal(const char* text, std::size_t length, bool& negative, std::uint64_t& digits,
                                         int& power) {
  const char* const end = text + length;
  TDigitsRead read;
  const char* p = ReadDigitsAndPoint<true>(text, end, read);
  const int count = read.whole + read.fraction;
  if (count == 0) return false;
  if (count > kMaxWideDigits) {
    // Leading zeros, and a point among them, are no significant digits; with too
    // many of those the integer has wrapped.
    const char* const point = read.first + read.whole;
    const char* q = read.first;
    while (q < p && (*q == '0' || *q == '.')) ++q;
    if (p - q - (q <= point && point < p) > kMaxWideDigits) return false;
  }
  int exponent = 0;
  if (p < end && !ReadShortExponent(p, end, exponent)) return false;
  negative = read.negative;
  digits = read.integer;
  power = exponent - read.fraction;
  return true;
}

namespace {

// digits * 10^power for digits other than 0, correctly rounded to a normal double.
// The product of the digits and the table's 128 bits of 10^power is exact, and
// the true value lies less than 2^64 of its lowest units above it, so the
// rounding is told unless a halfway point between two doubles lies within that
// reach; then, and when the result is no normal double, returns false.
bool ScaleWide(std::uint64_t digits, int power, double& magnitude) {
  if (power < kFirstTablePower || power > kLastTablePower) return false;
  const TPowerOfTen& ten = kPowersOfTen[power - kFirstTablePower];
  const int shift = TMachineWords::LeadingZeros(digits);
  const std::uint64_t normal = digits << shift;
  // The two highest words of normal * ten; the lowest one cannot tell the rounding.
  std::uint64_t carry;
  TMachineWords::MultiplyWide(normal, ten.low, carry);
  std::uint64_t highest;
  const std::uint64_t middle = TMachineWords::MultiplyWide(normal, ten.high, highest) + carry;
  highest += middle < carry;
  const int top = static_cast<int>(highest >> 63);
  const int under = kBitsUnderSignificand + top;
  std::uint64_t significand = highest >> under;
  const std::uint64_t rest = highest & ((std::uint64_t{1} << under) - 1);
  const std::uint64_t half = std::uint64_t{1} << (under - 1);
  if ((rest == half && middle == 0) || (rest == half - 1 && middle == ~std::uint64_t{0})) return false;
  significand += rest >= half ? 1 : 0;
  int exponent = kProductBitsUnderWord + under + ten.exponent - shift;
  if (significand == kSignificandEnd) {
    significand >>= 1;
    ++exponent;
  }
  const int biased = exponent + TNumberText::kMantissaBits + TNumberText::kExponentBias;
  if (biased < 1 || biased >= TNumberText::kMaxBiasedExponent) return false;
  const std::uint64_t fraction = significand & ((std::uint64_t{1} << TNumberText::kMantissaBits) - 1);
  const std::uint64_t bits = static_cast<std::uint64_t>(biased) << TNumberText::kMantissaBits | fraction;
  std::memcpy(&magnitude, &bits, sizeof magnitude);
  return true;
}
}  // namespace

namespace {
// ParseDecimal for what its fast route cannot tell: std::from_chars reads exactly
// the shape wanted, (digits [. digits*] | . digits) ([eE] [+-]? digits)?, once the
// sign is ours and "inf" and "nan", the only other texts it takes, are ruled out
// by the first character; what it leaves unread makes the token malformed. Kept
// out of line, so that the fast route does not carry its frame.
[[gnu::noinline]] bool ParseExactly(const char* text, std::size_t length, double& value) {
  const char* end = text + length;
  const char* p = text;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) ++p;
  if (p == end || !(IsDigit(*p) || *p == '.')) return false;
  const auto result = std::from_chars(p, end, value);
  if (result.ptr != end) return false;
  if (result.ec == std::errc()) {
    if (negative) value = -value;
    return true;
  }
  if (result.ec != std::errc::result_out_of_range || length > kMaxFallbackLength) return false;
  // Out of range: an underflow reads as the nearest representable value, an
  // overflow is refused.
  std::string copy(text, length);
  errno = 0;
  const double converted = std::strtod(copy.c_str(), nullptr);
  if (std::isinf(converted)) return false;
  value = converted;
  return true;
}
}  // namespace

bool TNumberText::ParseDecimal(const char* text, std::size_t length, double& value) {
  // The fast route: up to 19 significant digits. Where the digits and the power
  // of ten are both exact in a double, one multiplication or division rounds
  // correctly; else the table of powers of ten tells the rounding, all but always.
  bool wideNegative;
  std::uint64_t wide;
  int power;
  if (ReadWideDecimal(text, length, wideNegative, wide, power)) {
    double magnitude = 0;
    if (wide == 0 || (wide < kSignificandEnd && ScaleByPowerOfTen(static_cast<double>(wide), power, magnitude)) ||
        ScaleWide(wide, power, magnitude)) {
      value = wideNegative ? -magnitude : magnitude;
      return true;
    }
  }
  return ParseExactly(text, length, value);
}
