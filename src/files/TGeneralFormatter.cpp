#include "TGeneralFormatter.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "TDoubleBits.h"
#include "TMachineWords.h"

namespace {
// The fast route works with at most this many digits, so that the scaled value
// stays below 10^9.
const int kMaxFastDigits = 9;
// ScaleNearly is off by less than 2^-52 of the scaled value (two roundings of
// 2^-53 each), so below 10^9 by less than 10^9 * 2^-52 (about 2.2e-7): a fraction
// this far from one half rounds the same way as the exact product does.
constexpr double kTieMargin = 1e-6;
static_assert(TDoubleBits::kExactPowers[kMaxFastDigits] * 0x1p-52 < kTieMargin, "the margin exceeds the error");

// The fast route writes its text by stores of whole words alone, each part in
// place: nothing written is read back while the stores may still be on their way.
const int kWordCharacters = static_cast<int>(sizeof(std::uint64_t));
// The characters of a text as a word, the first character lowest.
template <std::size_t n>
constexpr std::uint64_t WordOf(const char (&text)[n]) {
  std::uint64_t word = 0;
  for (std::size_t i = n - 1; i-- > 0;) word = word << 8 | static_cast<unsigned char>(text[i]);
  return word;
}
// "0." and the most zeros that fixed notation puts before the digits: 1 - exponent
// characters for an exponent down to -4.
const int kMinFixedExponent = -4;
constexpr std::uint64_t kLeadingZeros = WordOf("0.0000");
static_assert(kLeadingZeros == 0x303030302E30u && sizeof "0.0000" - 1 >= 1 - kMinFixedExponent,
              "the word holds the leading zeros of the lowest exponent");

// The bounds of a text's magnitudes are off by a few units of 2^-53 (ScaleNearly,
// then the narrowing itself); a digit of a text of kMaxFastDigits digits is at
// least 10^-9 (about 2^-30) of its value wide. The margin lies far from both.
constexpr double kSameTextMargin = 0x1p-40;
static_assert(kSameTextMargin >= 0x1p-53 * 0x1p8 &&
                  kSameTextMargin * 0x1p8 <= 1 / TDoubleBits::kExactPowers[kMaxFastDigits],
              "the margin lies far from the rounding and the width of a digit");

// The nearest doubles to 10^power for |power| up to kMaxExactPower, from the
// lowest power up: exact for the positive powers.
struct TNearPowers {
  static constexpr int kMax = TDoubleBits::kMaxExactPower;
  double of[2 * kMax + 1];
  constexpr TNearPowers() : of() {
    for (int i = 0; i <= kMax; ++i) {
      of[kMax + i] = TDoubleBits::kExactPowers[i];
      of[kMax - i] = 1 / TDoubleBits::kExactPowers[i];
    }
  }
};
constexpr TNearPowers kNearPowers;

// magnitude * 10^power within two roundings (a relative error below 2^-52) by
// one multiplication, where a division would cost many times more; false when
// 10^|power| is not exact.
bool ScaleNearly(double magnitude, int power, double& scaled) {
  if (static_cast<unsigned>(power + TNearPowers::kMax) > 2u * TNearPowers::kMax) return false;
  scaled = magnitude * kNearPowers.of[power + TNearPowers::kMax];
  return true;
}

// floor(power * scaled / 2^shift) for a power of either sign: the power is first
// raised by 2^shift, whose part of the product is a whole number, so that the
// shift floors a product that is never negative.
constexpr int FloorOfScaled(int power, std::int64_t scaled, int shift) {
  const std::int64_t raised = static_cast<std::int64_t>(power) + (std::int64_t{1} << shift);
  return static_cast<int>(((raised * scaled) >> shift) - scaled);
}

// floor(log10(2^power)) by one multiplication and a shift, as Ryu does
// (U. Adams, "Ryu: Fast Float-to-String Conversion", PLDI 2018), with log10(2)
// as 78913 / 2^18 (log10(2) * 2^18 = 78913.18).
const std::int64_t kLog10Of2Scaled = 78913;
const int kLog10Of2Shift = 18;
constexpr int FloorLog10OfPowerOf2(int power) { return FloorOfScaled(power, kLog10Of2Scaled, kLog10Of2Shift); }
// The floor is exact for every binary exponent of a normal double. log10(2) lies
// between 1292913986 / 2^32 and 1292913987 / 2^32 (log10(2) * 2^32 =
// 1292913986.08): where both bounds floor alike, log10(2) floors so too.
constexpr bool FloorLog10IsExact() {
  const int shift = 32;
  const std::int64_t below = 1292913986;
  for (int power = 1 - TDoubleBits::kExponentBias; power <= TDoubleBits::kExponentBias; ++power) {
    const int floor = FloorOfScaled(power, below, shift);
    if (FloorOfScaled(power, below + 1, shift) != floor || FloorLog10OfPowerOf2(power) != floor) return false;
  }
  return true;
}
static_assert(FloorLog10IsExact(), "floor(log10(2^power)) is exact for the exponents of normal doubles");

// The significant digits of `magnitude` rounded to `precision` digits when the
// first of them has the decimal exponent `exponent`: an integer in
// [10^(precision-1), 10^precision]. Returns false when the magnitude has another
// exponent, or when one rounded multiplication cannot tell the correct rounding (a
// value near a tie, or out of the range of exact powers).
bool RoundAtExponent(double magnitude, int precision, int exponent, std::uint64_t& digits) {
  double scaled;
  if (!ScaleNearly(magnitude, precision - 1 - exponent, scaled)) return false;
  // Written so that NaN fails too.
  if (!(scaled >= TDoubleBits::kExactPowers[precision - 1] && scaled < TDoubleBits::kExactPowers[precision]))
    return false;
  // The value is positive, so the truncation is the floor, and the fraction is
  // exact.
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
    const int biased = TDoubleBits::BiasedExponent(magnitude);
    if (biased == 0 || biased == TDoubleBits::kMaxBiasedExponent) return false;  // zero, subnormal, infinite or NaN
    // A magnitude in [2^e, 2^(e+1)) has the decimal exponent floor(log10(2^e)) or
    // one more, as log10(2) < 1.
    exponent = FloorLog10OfPowerOf2(biased - TDoubleBits::kExponentBias);
    if (!RoundAtExponent(magnitude, precision, exponent, digits) &&
        !RoundAtExponent(magnitude, precision, ++exponent, digits))
      return false;
  }
  if (digits == static_cast<std::uint64_t>(TDoubleBits::kExactPowers[precision])) {
    digits /= 10;
    ++exponent;
  }
  return true;
}

// The magnitudes that round to `digits` units of 10^power, narrowed by kSameTextMargin:
// those strictly between (digits - 1/2) and (digits + 1/2) units, and not below
// digits units when digits is the lowest of its count (below it the exponent drops).
void SameDigits(std::uint64_t digits, int power, bool lowest, TGeneralFormatter::TSameText& same) {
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
  assert(n >= 1 && n <= kWordCharacters);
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
    assert(n >= 1 && n <= kMaxFastDigits);
    const bool nine = n > kWordCharacters;
    const int shown = nine ? kWordCharacters : n;
    first = DigitsWord(static_cast<std::uint32_t>(nine ? digits / 10 : digits), shown);
    ninth = nine ? static_cast<char>('0' + digits % 10) : 0;
    if (ninth != 0 && ninth != '0') {
      kept = n;
    } else {
      // The first digit is not 0, so some character of the digits is not '0'.
      const std::uint64_t values = (first ^ TMachineWords::kZeroCharacters) << (8 * (kWordCharacters - shown));
      assert(values != 0);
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

std::size_t TGeneralFormatter::Format(double value, int precision, char* out) {
  TSameText same;
  return Format(value, precision, out, same);
}

std::size_t TGeneralFormatter::Format(double value, int precision, char* out, TSameText& same) {
  assert(precision >= kMinPrecision && precision <= kMaxPrecision);
  std::uint64_t digits;
  int exponent = same.exponent;
  same = TSameText{};
  if (precision >= 1 && precision <= kMaxFastDigits && RoundToDigits(value, precision, digits, exponent)) {
    same.exponent = exponent;
    SameDigits(digits, exponent - precision + 1,
               digits == static_cast<std::uint64_t>(TDoubleBits::kExactPowers[precision - 1]), same);
    // printf's %g: trailing zeros go, then fixed notation for exponents from -4 to
    // precision - 1, exponent notation otherwise.
    const TDigitText text(digits, precision);
    char* p = out;
    if (value < 0) *p++ = '-';
    if (exponent >= kMinFixedExponent && exponent < precision) {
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
      // printf writes two digits of the exponent at least.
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
