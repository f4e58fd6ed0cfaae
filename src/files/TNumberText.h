#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "TMachineWords.h"

// The one place where numbers become text and text becomes numbers. No message is
// thrown here: a failure to read shows in the return value.
class TNumberText {
 public:
  // Enough room for any text these functions write.
  static constexpr std::size_t kBufferSize = 64;

  // printf's %.<precision>g in the C locale, written to `out`, which must hold
  // kBufferSize characters; returns the number written (no terminating NUL).
  static std::size_t FormatGeneral(double value, int precision, char* out);

  // The magnitudes [low, high] that, with the sign of the value formatted, are
  // written as its very text; empty (low > high) when that is not told. Also the
  // decimal exponent of the text's first digit, where it was found.
  struct TSameText {
    static constexpr int kNoExponent = -1000;
    double low = 1;
    double high = 0;
    int exponent = kNoExponent;
    bool Holds(double magnitude) const { return magnitude >= low && magnitude <= high; }
  };
  // The same, and tells which other values share the text, so that a run of
  // values can reuse it. The exponent that `same` holds on the way in is tried
  // first: a run of values of one decade, formatted one after the other with
  // one TSameText, skips the search for it.
  static std::size_t FormatGeneral(double value, int precision, char* out, TSameText& same);

  // General notation with the fewest significant digits, six or more, that read
  // back to the same double (as %.6g where that reads back, else %.7g, ... %.17g),
  // sign of a zero included; `out` and the result as for FormatGeneral.
  static std::size_t FormatRoundTrip(double value, char* out);

  // Reads a cell token that must be wholly one decimal number: an optional sign,
  // digits with an optional fraction (".5" and "5." included), an optional
  // exponent. An underflow reads as its nearest value (a signed zero or a
  // subnormal); overflow, "inf", "nan", hexadecimal and trailing characters are
  // refused. Returns false, leaving `value` unspecified, when the token is not
  // such a number.
  static bool ParseDecimal(const char* text, std::size_t length, double& value);

  // The most digits of a plain decimal.
  static constexpr int kMaxPlainDigits = 15;

  // The binary exponent field of a double, biased: 0 for zeros and subnormals,
  // kMaxBiasedExponent for the infinities and NaN.
  static constexpr int kMaxBiasedExponent = 0x7ff;
  static int BiasedExponent(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<int>((bits >> kMantissaBits) & kMaxBiasedExponent);
  }
  static constexpr int kMantissaBits = 52;
  static constexpr int kExponentBias = 1023;

  // Reads a decimal other than zero whose value is a plain decimal's: an optional
  // sign and 1 to kMaxPlainDigits digits with at most one decimal point
  // ("1207.15", "-9999", "5.", ".5"), and optionally an exponent of 1 to
  // kMaxShortExponentDigits digits ("-3.142e-02", "5E+3") that leaves the value an
  // integer of at most kMaxPlainDigits digits over at most kMaxPlainDigits powers
  // of ten, or times at most kMaxPlainDigits powers of ten with a product of at
  // most kMaxPlainDigits digits. Gives the integer of its digits, signed, and the
  // number of its digits after the point, negative for a product: "1207.15" and
  // "1.20715e3" both give 120715 and 2, "5E+3" gives 5 and -3. Returns false for
  // any other text, zeros included (their sign would be lost in the integer).
  //
  // The fast routes rest on one rule: every text this accepts is a number of
  // ParseDecimal's shape, and PlainDecimalValue gives it exactly the value that
  // ParseDecimal (and a correctly rounded conversion) gives. A census may then count
  // such decimals by their digits and leave every other text to the general parse.
  static bool ReadPlainDecimal(const char* text, std::size_t length, std::int64_t& digits, int& decimals);

  // The most digits of the exponent of a number that ReadPlainDecimal takes.
  static constexpr int kMaxShortExponentDigits = 3;

  // The value of a plain decimal: its integer and the power of ten are exact in a
  // double, so the one division rounds correctly; a product (negative decimals)
  // is exact.
  static double PlainDecimalValue(std::int64_t digits, int decimals) {
    return decimals >= 0 ? static_cast<double>(digits) / kPlainPowers[decimals]
                         : static_cast<double>(digits) * kPlainPowers[-decimals];
  }

  // The digits of `value` as a plain decimal with `decimals` digits after the
  // point: true when some integer of at most kMaxPlainDigits digits, not zero,
  // has exactly this value under PlainDecimalValue. So 1207.15, read from
  // "1207.15", has the digits 120715 with 2 decimals (and 1207150 with 3).
  static bool DecimalDigits(double value, int decimals, std::int64_t& digits) {
    const double scaled = value * kPlainPowers[decimals];
    // Also false for NaN and the infinities.
    if (!(scaled > -kPlainLimit && scaled < kPlainLimit)) return false;
    digits = static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    return digits != 0 && PlainDecimalValue(digits, decimals) == value;
  }

 private:
  // What ReadDigitsAndPoint read: the sign, the digits as one integer (which wraps
  // after 19 digits), where they start (past the sign), and how many come before
  // the point and after it.
  struct TDigitsRead {
    bool negative;
    std::uint64_t integer;
    const char* first;
    int whole;
    int fraction;
  };
  // Reads an optional sign, digits, and optionally a point and more digits, up to
  // the first other character (a second point included); returns where it stopped.
  // With `longFraction` the digits after the point are read by ReadDigitRun, else
  // one by one, which costs less for the few of a plain decimal.
  template <bool longFraction>
  static const char* ReadDigitsAndPoint(const char* text, const char* end, TDigitsRead& read);
  // Whether the text is short enough for a plain decimal's value: a plain
  // decimal's length, or an exponent's letter where a short exponent would put
  // it. Longer texts, 17-digit values above all, are refused without a scan.
  static bool FitsPlainShape(const char* text, std::size_t length);
  // Reads a whole token of ParseDecimal's shape with at most kMaxWideDigits
  // significant digits (leading zeros are not counted) and an exponent that
  // ReadShortExponent reads: its sign, its significant digits as an integer, and
  // the power of ten that scales them. "-0.0123e-2" gives 123 and -6.
  static bool ReadWideDecimal(const char* text, std::size_t length, bool& negative, std::uint64_t& digits, int& power);
  // A 64-bit integer holds any 19 digits.
  static constexpr int kMaxWideDigits = 19;
  // Reads digits from `p` on, up to the first other character, into `integer`
  // (which wraps after 19 digits) and moves `p` past them, one at a time.
  static std::uint64_t ReadDigitsOneByOne(const char*& p, const char* end, std::uint64_t integer);
  // The same for a run that may be long, as the fraction of a 17-digit value is:
  // a run of up to 16 digits that ends the text is read at once, from the text's
  // last 16 bytes when it has them (from `text` on); a longer one eight digits at
  // a time.
  static std::uint64_t ReadDigitRun(const char* text, const char*& p, const char* end, std::uint64_t integer);
  // What an integer is multiplied by to take 0 to 16 more digits.
  static constexpr std::uint64_t kDigitScales[17] = {1,
                                                     10,
                                                     100,
                                                     1000,
                                                     10000,
                                                     100000,
                                                     1000000,
                                                     10000000,
                                                     100000000,
                                                     1000000000,
                                                     10000000000,
                                                     100000000000,
                                                     1000000000000,
                                                     10000000000000,
                                                     100000000000000,
                                                     1000000000000000,
                                                     10000000000000000};
  // Reads the exponent that ends a number, "e-05" or "E7": a letter, an optional
  // sign and 1 to kMaxShortExponentDigits digits, and nothing after them.
  static bool ReadShortExponent(const char* p, const char* end, int& exponent);
  // Moves the point of `digits` with `decimals` decimals by `exponent` places,
  // when the value is still a plain decimal's; a point moved past the last digit
  // leaves negative decimals.
  static bool ShiftPoint(std::int64_t& digits, int& decimals, int exponent);

  // A sign, the digits and a point: longer texts are no plain decimals.
  static constexpr std::size_t kMaxPlainLength = kMaxPlainDigits + 2;
  // A scaled value below this in magnitude rounds to at most kMaxPlainDigits digits.
  static constexpr double kPlainLimit = 1e15 - 0.5;
  static constexpr double kPlainPowers[kMaxPlainDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
};

inline std::uint64_t TNumberText::ReadDigitsOneByOne(const char*& p, const char* end, std::uint64_t integer) {
  for (; p < end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit >= 10) break;
    integer = integer * 10 + digit;
  }
  return integer;
}

inline std::uint64_t TNumberText::ReadDigitRun(const char* text, const char*& p, const char* end,
                                               std::uint64_t integer) {
  constexpr auto kBlock = static_cast<std::ptrdiff_t>(TMachineWords::kBlock);
  const std::ptrdiff_t left = end - p;
  std::uint64_t digits;
  if (left > 0 && left <= kBlock && end - text >= kBlock &&
      TMachineWords::ReadDigitsBefore(end, static_cast<int>(left), digits)) {
    p = end;
    return integer * kDigitScales[left] + digits;
  }
  std::uint32_t eight;
  while (end - p >= 8 && TMachineWords::ReadEightDigits(p, eight)) {
    integer = integer * kDigitScales[8] + eight;
    p += 8;
  }
  return ReadDigitsOneByOne(p, end, integer);
}

template <bool longFraction>
inline const char* TNumberText::ReadDigitsAndPoint(const char* text, const char* end, TDigitsRead& read) {
  const char* p = text;
  read.negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  read.first = p;
  read.integer = ReadDigitsOneByOne(p, end, 0);
  read.whole = static_cast<int>(p - read.first);
  read.fraction = 0;
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    read.integer = longFraction ? ReadDigitRun(text, p, end, read.integer) : ReadDigitsOneByOne(p, end, read.integer);
    read.fraction = static_cast<int>(p - fraction);
  }
  return p;
}

inline bool TNumberText::FitsPlainShape(const char* text, std::size_t length) {
  if (length <= kMaxPlainLength) return true;
  // The letter, a sign and the digits of a short exponent.
  const std::size_t tail = kMaxShortExponentDigits + 2;
  if (length > kMaxPlainLength + tail) return false;
  for (const char* p = text + length - tail; p < text + length - 1; ++p)
    if (*p == 'e' || *p == 'E') return true;
  return false;
}

inline bool TNumberText::ReadShortExponent(const char* p, const char* end, int& exponent) {
  if (p == end || (*p != 'e' && *p != 'E')) return false;
  ++p;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  if (p == end || end - p > kMaxShortExponentDigits) return false;
  int magnitude = 0;
  for (; p < end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit >= 10) return false;
    magnitude = magnitude * 10 + static_cast<int>(digit);
  }
  exponent = negative ? -magnitude : magnitude;
  return true;
}

inline bool TNumberText::ShiftPoint(std::int64_t& digits, int& decimals, int exponent) {
  const int shift = exponent - decimals;
  if (shift <= 0) {
    if (-shift > kMaxPlainDigits) return false;
    decimals = -shift;
    return true;
  }
  if (shift > kMaxPlainDigits) return false;
  // Both factors and a product below kPlainLimit are exact; a larger product
  // rounds to at least the limit.
  const double scaled = static_cast<double>(digits) * kPlainPowers[shift];
  if (!(scaled > -kPlainLimit && scaled < kPlainLimit)) return false;
  decimals = -shift;
  return true;
}

inline bool TNumberText::ReadPlainDecimal(const char* text, std::size_t length, std::int64_t& digits, int& decimals) {
  if (!FitsPlainShape(text, length)) return false;
  const char* const end = text + length;
  TDigitsRead read;
  const char* const stop = ReadDigitsAndPoint<false>(text, end, read);
  // Past kMaxPlainDigits digits the integer may have wrapped.
  if (read.whole + read.fraction > kMaxPlainDigits || read.integer == 0) return false;
  digits = read.negative ? -static_cast<std::int64_t>(read.integer) : static_cast<std::int64_t>(read.integer);
  decimals = read.fraction;
  if (stop == end) return true;
  int exponent;
  return ReadShortExponent(stop, end, exponent) && ShiftPoint(digits, decimals, exponent);
}
