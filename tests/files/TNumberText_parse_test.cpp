#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "TNumberText.h"
#include "TestSupport.h"

namespace {
TEST(ParseDecimal, PlainDecimalsReadAsTheExactConversionReadsThem) {
  // Random digits with the point anywhere, up to the longest plain decimal, and
  // one digit more, which takes the general path.
  std::mt19937_64 random(777);
  for (int i = 0; i < 50000; ++i) {
    const int count = 1 + static_cast<int>(random() % (TNumberText::kMaxPlainDigits + 1));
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
    ASSERT_TRUE(TNumberText::ParseDecimal(text.data(), text.size(), value)) << text;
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
    ASSERT_FALSE(TNumberText::ParseDecimal(text.data(), text.size(), value)) << text;
    return;
  }
  ASSERT_TRUE(TNumberText::ParseDecimal(text.data(), text.size(), value)) << text;
  ASSERT_EQ(std::memcmp(&value, &reference, sizeof value), 0) << text;
}

TEST(ParseDecimal, ExponentFormsReadAsTheExactConversionReadsThem) {
  // Up to one digit more than a plain decimal holds, the point anywhere, and
  // exponents of one to four digits, inside and outside the exact powers of ten.
  std::mt19937_64 random(2026);
  for (int i = 0; i < 100000; ++i) {
    const int count = 1 + static_cast<int>(random() % (TNumberText::kMaxPlainDigits + 1));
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

TEST(ParseDecimal, LongDecimalsReadAsTheExactConversionReadsThem) {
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

TEST(ParseDecimal, DecimalsAtAndNextToHalfwayPointsRoundAsTheExactConversion) {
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

TEST(ParseDecimal, TakesExactlyTheDecimalShape) {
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
    ASSERT_EQ(TNumberText::ParseDecimal(c.text, std::string(c.text).size(), value), c.number);
    if (!c.number) continue;
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(std::signbit(value), std::signbit(c.value));
  }
}

TEST(ReadPlainDecimal, LeavesZerosAndOtherFormsToTheGeneralPath) {
  struct Case {
    const char* text;
    bool plain;
    std::int64_t digits;
    int decimals;
  };
  const Case cases[] = {
      {"-9999", true, -9999, 0}, {"+.5", true, 5, 1},   {"5.", true, 5, 0},     {"0001.50", true, 150, 2},
      {"0", false, 0, 0},        {"-0.0", false, 0, 0}, {"1.5.3", false, 0, 0},
      {"", false, 0, 0},         {".", false, 0, 0},    {"-", false, 0, 0},     {"1234567890123456", false, 0, 0},
      {"1,5", false, 0, 0},      {"--1", false, 0, 0},  {"12abc", false, 0, 0}, {"nan", false, 0, 0},
      // Exponent forms whose value is a plain decimal's, and ones whose is not.
      {"1e5", true, 1, -5},
      {"-3.142e-02", true, -3142, 5},
      {"1.20715E+3", true, 120715, 2},
      {"-4.5e+03", true, -45, -2},
      {"12.5e-14", true, 125, 15},
      {"12.5e-15", false, 0, 0},
      {"99999999999999.9e1", true, 999999999999999, 0},
      {"99999999999999.9e2", false, 0, 0},
      {"1e15", false, 0, 0},
      {"1e014", true, 1, -14},
      {"1e0014", false, 0, 0},
      {"0e5", false, 0, 0},
      {"1e", false, 0, 0},
      {"1e+", false, 0, 0},
      {"1e5 ", false, 0, 0},
      {"1ee5", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int64_t digits = 0;
    int decimals = 0;
    ASSERT_EQ(TNumberText::ReadPlainDecimal(c.text, std::string(c.text).size(), digits, decimals), c.plain);
    if (!c.plain) continue;
    EXPECT_EQ(digits, c.digits);
    EXPECT_EQ(decimals, c.decimals);
  }
}

// The rule the census's fast route rests on: a text read as a plain decimal is
// read by a correctly rounded conversion (strtod, which knows nothing of our
// code) as wholly one number, with the very value of its digits, and the
// general parse takes it alike.
void ExpectPlainAgreesWithGeneralParse(const std::string& text) {
  std::int64_t digits = 0;
  int decimals = 0;
  if (!TNumberText::ReadPlainDecimal(text.data(), text.size(), digits, decimals)) return;
  const double plain = TNumberText::PlainDecimalValue(digits, decimals);
  char* end = nullptr;
  const double reference = std::strtod(text.c_str(), &end);
  ASSERT_EQ(end, text.c_str() + text.size()) << text;
  ASSERT_EQ(std::memcmp(&plain, &reference, sizeof plain), 0) << text;
  double parsed = 1;
  ASSERT_TRUE(TNumberText::ParseDecimal(text.data(), text.size(), parsed)) << text;
  ASSERT_EQ(std::memcmp(&plain, &parsed, sizeof plain), 0) << text;
}

TEST(ReadPlainDecimal, TakesOnlyWhatTheGeneralParseTakesAndWithTheSameValue) {
  const char* const awkward[] = {
      "+.5",
      "-.5",
      ".5",
      "5.",
      "+5.",
      "-5.",
      "000000000000001",
      "999999999999999",
      "-999999999999999.",
      ".999999999999999",
      "0.00000000000001",
      "1.",
      "+0001.50",
      "-0000.1",
      "9007199254740993",
      "900719925474099.3",
      "1.5e",
      "1e5",
      "5.e-3",
      ".5E+2",
      "-0.0001e4",
      "123456789012345e-15",
      "1.23456789012345e-1",
      "900719925474099.3e1",
      "1e-015",
      "7e+014",
      "1..5",
      ".",
      "+",
      "+-5",
      "5-",
      "5 ",
      " 5",
      "12.34.",
      "0x1A",
      "1_000",
      "\xff",
  };
  for (const char* text : awkward) ExpectPlainAgreesWithGeneralParse(text);
  // Random texts over the characters of numbers, signs and points in any place.
  std::mt19937_64 random(4242);
  const char alphabet[] = "0123456789012345678901234567890123456789..+-eE";
  for (int i = 0; i < 200000; ++i) {
    std::string text(1 + random() % 18, ' ');
    for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    ExpectPlainAgreesWithGeneralParse(text);
  }
}
}  // namespace
