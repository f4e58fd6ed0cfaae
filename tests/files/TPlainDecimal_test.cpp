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
TEST(TPlainDecimal, LeavesZerosAndOtherFormsToTheGeneralPath) {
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
    ASSERT_EQ(TPlainDecimal::Read(c.text, std::string(c.text).size(), digits, decimals), c.plain);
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
  if (!TPlainDecimal::Read(text.data(), text.size(), digits, decimals)) return;
  const double plain = TPlainDecimal::Value(digits, decimals);
  char* end = nullptr;
  const double reference = std::strtod(text.c_str(), &end);
  ASSERT_EQ(end, text.c_str() + text.size()) << text;
  ASSERT_EQ(std::memcmp(&plain, &reference, sizeof plain), 0) << text;
  double parsed = 1;
  ASSERT_TRUE(TDecimalParser::Parse(text.data(), text.size(), parsed)) << text;
  ASSERT_EQ(std::memcmp(&plain, &parsed, sizeof plain), 0) << text;
}

TEST(TPlainDecimal, TakesOnlyWhatTheGeneralParseTakesAndWithTheSameValue) {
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
