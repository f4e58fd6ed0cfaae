#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "TDecimalParser.h"
#include "TPlainDecimal.h"
#include "TestSupport.h"

namespace {
TEST(TDecimalParser, PlainDecimalsReadAsTheExactConversionReadsThem) {
  // Random digits with the point anywhere, up to the longest plain decimal, and
  // one digit more, which takes the general path.
  std::mt19937_64 random(777);
  for (int i = 0; i < 50000; ++i) {
    const int count = 1 + static_cast<int>(random() % (TPlainDecimal::kMaxDigits + 1));
    std::string text = random() % 2 ? "-" : "";
    const int point = static_cast<int>(random() % (count + 1));
    for (int d = 0; d < count; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    double exact = 0;
    const char* begin = text.data() + (text[0] == '-' ? 1 : 0);
    std::from_chars(begin, text.data() + text.size(), exact);
    if (text[0] == '-') exact = -exact;
    double value = 1;
    ASSERT_TRUE(TDecimalParser::Parse(text.data(), text.size(), value)) << text;
    ASSERT_EQ(value, exact) << text;
    ASSERT_EQ(std::signbit(value), std::signbit(exact)) << text;
  }
}

// The reference: a correctly rounded conversion that knows nothing of our table.
void ExpectReadAsStrtod(const std::string& text) {
  char* end = nullptr;
  const double reference = std::strtod(text.c_str(), &end);
  ASSERT_EQ(end, text.c_str() + text.size()) << text;
  double value = 1;
  if (!std::isfinite(reference)) {
    ASSERT_FALSE(TDecimalParser::Parse(text.data(), text.size(), value)) << text;
    return;
  }
  ASSERT_TRUE(TDecimalParser::Parse(text.data(), text.size(), value)) << text;
  ASSERT_EQ(std::memcmp(&value, &reference, sizeof value), 0) << text;
}

TEST(TDecimalParser, ExponentFormsReadAsTheExactConversionReadsThem) {
  // Up to one digit more than a plain decimal holds, the point anywhere, and
  // exponents of one to four digits, inside and outside the exact powers of ten.
  std::mt19937_64 random(2026);
  for (int i = 0; i < 100000; ++i) {
    const int count = 1 + static_cast<int>(random() % (TPlainDecimal::kMaxDigits + 1));
    std::string text = random() % 2 ? "-" : (random() % 4 ? "" : "+");
    const int point = static_cast<int>(random() % (count + 1));
    for (int d = 0; d < count; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    text += random() % 2 ? 'e' : 'E';
    const int sign = static_cast<int>(random() % 3);
    if (sign > 0) text += sign == 1 ? '-' : '+';
    text += std::to_string(random() % 2 ? random() % 40 : random() % 10000);
    ExpectReadAsStrtod(text);
  }
}

TEST(TDecimalParser, LongDecimalsReadAsTheExactConversionReadsThem) {
  // 16 to 20 significant digits, behind leading zeros or not, at every power of
  // ten from beyond the smallest subnormal to beyond the largest double.
  std::mt19937_64 random(1917);
  for (int power = -345; power <= 310; ++power) {
    for (int i = 0; i < 60; ++i) {
      const int count = 16 + static_cast<int>(random() % 5);
      std::string digits(1, static_cast<char>('1' + random() % 9));
      while (static_cast<int>(digits.size()) < count) digits += static_cast<char>('0' + random() % 10);
      std::string text = random() % 2 ? "-" : "";
      if (random() % 2) {
        // d.ddd...e<power>
        text += digits.substr(0, 1) + "." + digits.substr(1) + (random() % 2 ? "e" : "E") + std::to_string(power);
      } else {
        // The point inside the digits or before them, the rest in an exponent.
        const int point = static_cast<int>(random() % (count + 1));
        text += point == 0 ? "0." + std::string(random() % 3, '0') + digits
                           : digits.substr(0, point) + "." + digits.substr(point);
        text += "e" + std::to_string(power);
      }
      ExpectReadAsStrtod(text);
    }
  }
}

TEST(TDecimalParser, DecimalsAtAndNextToHalfwayPointsRoundAsTheExactConversion) {
  // An odd integer in [2^53, 2^54) lies halfway between two doubles, and so do
  // its halves, whose digits are its digits times powers of five; one unit more
  // or less in a nineteenth digit lies just beside the halfway point.
  std::mt19937_64 random(4242);
  const std::uint64_t low = std::uint64_t{1} << 53;
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t odd = (low + random() % low) | 1u;
    if (i % 7 == 0) odd = low + 1 + 2 * (random() % 4);  // just above 2^53
    const std::string tie = std::to_string(odd);
    ExpectReadAsStrtod(tie);
    ExpectReadAsStrtod(tie + "00e-2");
    ExpectReadAsStrtod(tie.substr(0, 1) + "." + tie.substr(1) + "e15");
    ExpectReadAsStrtod(std::to_string(odd * 100 - 1) + "e-2");
    ExpectReadAsStrtod(std::to_string(odd * 100 + 1) + "e-2");
    std::uint64_t scaled = odd;
    for (int fives = 1; fives <= 3; ++fives) {
      scaled *= 5;  // odd / 2^fives = scaled / 10^fives
      ExpectReadAsStrtod(std::to_string(scaled) + "e-" + std::to_string(fives));
      ExpectReadAsStrtod("-" + std::to_string(scaled) + "e-" + std::to_string(fives));
    }
  }
  // Near the ends of the range of normal doubles and past them.
  for (const char* text :
       {"1.7976931348623157e308", "1.7976931348623158e308", "1.797693134862315807e308", "1.797693134862315808e308",
        "2.2250738585072014e-308", "2.2250738585072011e-308", "2.225073858507201136e-308", "4.9406564584124654e-324",
        "9999999999999999999e-327", "18446744073709551615", "9007199254740993", "-0000000000000000000000.000e7"})
    ExpectReadAsStrtod(text);
}

TEST(TDecimalParser, TakesExactlyTheDecimalShape) {
  // Forms near the edges of the shape; the 17-digit ones take the general path.
  struct Case {
    const char* text;
    bool number;
    double value;
  };
  const Case cases[] = {
      {"-123.45678901234567", true, -123.45678901234567},
      {"+9.8765432109876543e-5", true, 9.8765432109876543e-5},
      {"5.e3", true, 5e3},
      {"-.5E-3", true, -.5e-3},
      {"000123456789012345678", true, 123456789012345678.0},
      {"1e-400", true, 0},
      {"-1e-400", true, -0.0},
      {"1e-400x", false, 0},
      {"1e400", false, 0},
      {"1e5.5", false, 0},
      {"1e05x", false, 0},
      {"1.5e-3-", false, 0},
      {"15e", false, 0},
      {"2.5e-0007", true, 2.5e-7},
      {"0.0e5", true, 0},
      {"-0e-3", true, -0.0},
      {"123456789012345e22", true, 123456789012345e22},
      {"1.23456789012345e-23", true, 1.23456789012345e-23},
      {"1e+", false, 0},
      {".e5", false, 0},
      {"+-1", false, 0},
      {"-+1", false, 0},
      {"-", false, 0},
      {"infinity", false, 0},
      {"-inf", false, 0},
      {"NaN", false, 0},
      {"nan(0x1)", false, 0},
      {"0x1p3", false, 0},
      {"1.2345678901234567 ", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = 1;
    ASSERT_EQ(TDecimalParser::Parse(c.text, std::string(c.text).size(), value), c.number);
    if (!c.number) continue;
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(std::signbit(value), std::signbit(c.value));
  }
}

// The stages of Parse, each alone: where one answers, it answers as a correctly
// rounded conversion does, also for what an earlier stage would have taken; a
// refusal passes the value on. Clinger's fast path answers just where its two
// factors are exact; the Eisel-Lemire step answers all but a few normal values.
void ExpectStagesAgreeWithStrtod(std::uint64_t digits, int power, long& lemireNormal, long& lemireAnswered) {
  const std::string text = std::to_string(digits) + "e" + std::to_string(power);
  SCOPED_TRACE(text);
  const double reference = std::strtod(text.c_str(), nullptr);
  const bool exactFactors = digits < (std::uint64_t{1} << 53) && power >= -22 && power <= 22;
  double clinger = 0;
  ASSERT_EQ(TDecimalParser::ClingerFastPath(digits, power, clinger), exactFactors);
  if (exactFactors) {
    ASSERT_EQ(std::memcmp(&clinger, &reference, sizeof clinger), 0);
  }
  const bool normal = std::isnormal(reference);
  double lemire = 0;
  const bool answered = TDecimalParser::EiselLemire(digits, power, lemire);
  if (answered) {
    ASSERT_TRUE(normal);
    ASSERT_EQ(std::memcmp(&lemire, &reference, sizeof lemire), 0);
  }
  lemireNormal += normal;
  lemireAnswered += answered;
}

TEST(TDecimalParser, EachStageThatAnswersAgreesWithTheExactConversion) {
  struct Case {
    const char* name;
    std::uint64_t digits;
    int power;
  };
  const std::uint64_t two53 = std::uint64_t{1} << 53;
  const Case cases[] = {
      {"an integer", 1207, 0},
      {"a division", 120715, -2},
      {"the greatest exact integer", two53 - 1, 22},
      {"2^53, exact but out of Clinger's range", two53, 0},
      {"2^53 + 1, halfway between two doubles", two53 + 1, 0},
      {"2^53 + 3, halfway the other way", two53 + 3, 0},
      {"the last exact power", 1, 22},
      {"the first inexact power", 1, 23},
      {"the last exact reciprocal", 7, -22},
      {"the first inexact reciprocal", 7, -23},
      {"19 digits", 9999999999999999999u, 0},
      {"the greatest double", 17976931348623157, 292},
      {"past the greatest double", 17976931348623159, 292},
      {"the least normal double", 22250738585072014, -324},
      {"a subnormal", 22250738585072009, -324},
      {"the table's first power", 1, -327},
      {"the table's last power", 1, 308},
      {"beyond the table", 1, 309},
  };
  long normal = 0;
  long answered = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(ExpectStagesAgreeWithStrtod(c.digits, c.power, normal, answered));
  }
  // Random digits of every length, at powers across and beyond the doubles.
  std::mt19937_64 random(53);
  normal = 0;
  answered = 0;
  for (int i = 0; i < 100000; ++i) {
    const int count = 1 + static_cast<int>(random() % TDecimalParser::kMaxSignificantDigits);
    std::uint64_t digits = 0;
    for (int d = 0; d < count; ++d) digits = digits * 10 + random() % 10;
    if (digits == 0) continue;
    ASSERT_NO_FATAL_FAILURE(
        ExpectStagesAgreeWithStrtod(digits, static_cast<int>(random() % 680) - 350, normal, answered));
  }
  EXPECT_GT(answered, normal * 99 / 100);
}
}  // namespace
