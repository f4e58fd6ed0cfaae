#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

// The fields of an IEEE 754 binary64 double, as the number text reads and writes
// them: a sign bit, an 11-bit biased exponent and a 52-bit fraction; and the
// powers of ten that a double holds exactly.
struct TDoubleBits {
  static_assert(std::numeric_limits<double>::is_iec559, "a double is an IEEE 754 binary64");

  // 52: the 53 bits of the significand less the implicit leading one.
  static constexpr int kMantissaBits = std::numeric_limits<double>::digits - 1;
  // 1023 = 2^(11 - 1) - 1.
  static constexpr int kExponentBias = std::numeric_limits<double>::max_exponent - 1;
  // The biased exponent field: 0 for zeros and subnormals, kMaxBiasedExponent
  // (0x7ff = 2^11 - 1, all ones) for the infinities and NaN.
  static constexpr int kMaxBiasedExponent = 2 * std::numeric_limits<double>::max_exponent - 1;
  // 2^53: one past the greatest significand, the implicit bit included. Every
  // integer below it is an exact double.
  static constexpr std::uint64_t kSignificandEnd = std::uint64_t{1} << (kMantissaBits + 1);

  static int BiasedExponent(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<int>((bits >> kMantissaBits) & kMaxBiasedExponent);
  }

  // 10^n = 5^n * 2^n is an exact double while 5^n < 2^53: 5^22 (about 2.4e15)
  // is, 5^23 (about 1.2e16) is not, so 10^22 is the last exact power of ten.
  static constexpr int kMaxExactPower = 22;
  static constexpr double kExactPowers[kMaxExactPower + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

  static constexpr std::uint64_t PowerOfFive(int n) { return n == 0 ? 1 : 5 * PowerOfFive(n - 1); }
  static constexpr std::uint64_t PowerOfTen(int n) { return n == 0 ? 1 : 10 * PowerOfTen(n - 1); }
};

static_assert(TDoubleBits::kMantissaBits == 52 && TDoubleBits::kExponentBias == 1023 &&
                  TDoubleBits::kMaxBiasedExponent == 0x7ff,
              "the fields of a binary64");
static_assert(TDoubleBits::PowerOfFive(TDoubleBits::kMaxExactPower) < TDoubleBits::kSignificandEnd &&
                  TDoubleBits::PowerOfFive(TDoubleBits::kMaxExactPower + 1) >= TDoubleBits::kSignificandEnd,
              "10^kMaxExactPower is the last power of ten that a double holds exactly");
