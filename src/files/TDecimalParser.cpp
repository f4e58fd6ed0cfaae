#include "TDecimalParser.h"

#include <cassert>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TDecimalDigits.h"
#include "TDoubleBits.h"
#include "TLexicalRules.h"
#include "TMachineWords.h"

namespace {
// 10^q as a 128-bit integer and a binary exponent: floor(10^q / 2^exponent),
// the integer's highest bit set.
struct TPowerOfTen {
  std::uint64_t high;
  std::uint64_t low;
  int exponent;
};
#include "TPowerTable.inc"

// The table reaches every power that can give a normal double: a w of at most 19
// digits is below 10^19, so w * 10^kFirstTablePower < 10^-308 lies below the
// least normal double (about 2.2e-308), and w >= 1 puts w * 10^(kLastTablePower
// + 1) above the greatest (about 1.8e308).
static_assert(kFirstTablePower + TDecimalParser::kMaxSignificantDigits <=
                  std::numeric_limits<double>::min_exponent10 - 1,
              "the table reaches down to the least normal double");
static_assert(kLastTablePower == std::numeric_limits<double>::max_exponent10,
              "the table reaches up to the greatest double");

const int kWordBits = 64;
// A normalised w (highest bit set) lies in [2^63, 2^64) and a table entry in
// [2^127, 2^128), so their product lies in [2^190, 2^192): its highest word holds
// 63 or 64 bits. The 53 bits of a double's significand are the highest of them,
// and 63 - 53 = 10 bits of that word, or one more, lie under them.
const int kBitsUnderSignificand = kWordBits - 1 - (TDoubleBits::kMantissaBits + 1);
static_assert(kBitsUnderSignificand == 10, "63 - 53 bits under the significand");
// The highest word counts units of 2^128 of the 192-bit product.
const int kProductBitsUnderWord = 2 * kWordBits;

// Longer tokens are refused by the reader long before they get here; this bounds
// the copy made for the C library's fallback conversion.
const std::size_t kMaxFallbackLength = 4096;
}  // namespace

inline bool TDecimalParser::ReadSignificand(const char* text, std::size_t length, bool& negative, std::uint64_t& digits,
                                            int& power) {
  const char* const end = text + length;
  TDecimalDigits::TDigitsRead read;
  const char* p = TDecimalDigits::ReadDigitsAndPoint<true>(text, end, read);
  const int count = read.whole + read.fraction;
  if (count == 0) return false;
  if (count > kMaxSignificantDigits) {
    // Leading zeros, and a point among them, are no significant digits; with too
    // many of those the integer has wrapped.
    const char* const point = read.first + read.whole;
    const char* q = read.first;
    while (q < p && (*q == '0' || *q == '.')) ++q;
    if (p - q - (q <= point && point < p) > kMaxSignificantDigits) return false;
  }
  int exponent = 0;
  if (p < end && !TDecimalDigits::ReadShortExponent(p, end, exponent)) return false;
  negative = read.negative;
  digits = read.integer;
  power = exponent - read.fraction;
  return true;
}

namespace {
// The fast stages have internal linkage, so that Parse holds them inline: a
// library built position-independent would call its own exported functions. The
// class's members of the same names pass to them.
bool ClingerFastPath(std::uint64_t digits, int power, double& magnitude) {
  if (digits >= TDoubleBits::kSignificandEnd) return false;
  if (power > TDoubleBits::kMaxExactPower || power < -TDoubleBits::kMaxExactPower) return false;
  const double exact = static_cast<double>(digits);
  magnitude = power >= 0 ? exact * TDoubleBits::kExactPowers[power] : exact / TDoubleBits::kExactPowers[-power];
  return true;
}

// The product P of the normalised w (w shifted up until its highest bit is set)
// and the table's T is exact. As T <= 10^q / 2^e < T + 1, the true value
// w * 10^q / 2^e lies in [P, P + w), less than 2^64 of P's lowest units above it.
// Of P only the two highest words H are formed (with the carry from the lowest
// one): in units of 2^64 the true value lies in [H, H + 2). The significand
// rounds up when the bits under it are at least half its last unit; H alone
// decides that, unless the bits under the significand in H are the half itself
// (the true value may be a tie) or one unit below it (it may reach the half).
bool EiselLemire(std::uint64_t digits, int power, double& magnitude) {
  assert(digits != 0);
  if (power < kFirstTablePower || power > kLastTablePower) return false;
  const TPowerOfTen& ten = kPowersOfTen[power - kFirstTablePower];
  const int shift = TMachineWords::LeadingZeros(digits);
  const std::uint64_t normal = digits << shift;
  std::uint64_t carry;
  TMachineWords::MultiplyWide(normal, ten.low, carry);
  std::uint64_t highest;
  const std::uint64_t middle = TMachineWords::MultiplyWide(normal, ten.high, highest) + carry;
  highest += middle < carry;
  const int top = static_cast<int>(highest >> (kWordBits - 1));
  const int under = kBitsUnderSignificand + top;
  std::uint64_t significand = highest >> under;
  const std::uint64_t rest = highest & ((std::uint64_t{1} << under) - 1);
  const std::uint64_t half = std::uint64_t{1} << (under - 1);
  if ((rest == half && middle == 0) || (rest == half - 1 && middle == ~std::uint64_t{0})) return false;
  significand += rest >= half ? 1 : 0;
  int exponent = kProductBitsUnderWord + under + ten.exponent - shift;
  if (significand == TDoubleBits::kSignificandEnd) {
    significand >>= 1;
    ++exponent;
  }
  const int biased = exponent + TDoubleBits::kMantissaBits + TDoubleBits::kExponentBias;
  if (biased < 1 || biased >= TDoubleBits::kMaxBiasedExponent) return false;
  const std::uint64_t fraction = significand & ((std::uint64_t{1} << TDoubleBits::kMantissaBits) - 1);
  const std::uint64_t bits = static_cast<std::uint64_t>(biased) << TDoubleBits::kMantissaBits | fraction;
  std::memcpy(&magnitude, &bits, sizeof magnitude);
  return true;
}
}  // namespace

bool TDecimalParser::ClingerFastPath(std::uint64_t digits, int power, double& magnitude) {
  return ::ClingerFastPath(digits, power, magnitude);
}

bool TDecimalParser::EiselLemire(std::uint64_t digits, int power, double& magnitude) {
  return ::EiselLemire(digits, power, magnitude);
}

// std::from_chars reads exactly the shape wanted, (digits [. digits*] | . digits)
// ([eE] [+-]? digits)?, once the sign is ours and "inf" and "nan", the only other
// texts it takes, are ruled out by the first character; what it leaves unread
// makes the token malformed. Kept out of line, so that the fast stages do not
// carry its frame.
[[gnu::noinline]] bool TDecimalParser::ExactFallback(const char* text, std::size_t length, double& value) {
  const char* end = text + length;
  const char* p = text;
  const bool negative = TLexicalRules::ReadSign(p, end);
  if (p == end || !(TLexicalRules::IsDigit(*p) || *p == '.')) return false;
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

bool TDecimalParser::Parse(const char* text, std::size_t length, double& value) {
  bool negative;
  std::uint64_t digits;
  int power;
  if (ReadSignificand(text, length, negative, digits, power)) {
    double magnitude = 0;
    if (digits == 0 || ::ClingerFastPath(digits, power, magnitude) || ::EiselLemire(digits, power, magnitude)) {
      value = negative ? -magnitude : magnitude;
      return true;
    }
  }
  return ExactFallback(text, length, value);
}
