#include "TDecimalBlocks.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TDecimalParser.h"
#include "TPlainDecimal.h"
#include "TestSupport.h"

namespace {
const std::size_t kBlock = TDecimalBlocks::kBlockBytes;

std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Reads a block of `text`, padded with 'x' to a block, and holds the outcome
// against TDecimalParser: a block taken must give Parse's doubles, bit for bit,
// for every whole token before the white space where the reading stopped.
// The block is also read by ReadDigits, whose outcome is held against
// TPlainDecimal: it takes what Read takes, unless a token has more than 15
// digits, and gives each token's digits and decimals as TPlainDecimal::Read does
// where it reads the token, and always digits whose TPlainDecimal::Value is
// Parse's double, or for a zero the sign Parse gives it.
struct TBlockOutcome {
  std::size_t taken = 0;
  std::vector<double> cells;
  std::size_t digitsTaken = 0;
  std::vector<std::int64_t> digits;
  std::vector<int> decimals;
  std::uint32_t negativeZeros = 0;
};

TBlockOutcome ReadBlock(std::string text) {
  text.resize(kBlock, 'x');
  TBlockOutcome outcome;
  std::vector<double> out(TDecimalBlocks::kMaxTokens, 0.0);
  std::size_t count = 0;
  outcome.taken = TDecimalBlocks::Read(text.data(), out.data(), count);
  if (outcome.taken != 0) outcome.cells.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count));
  std::vector<std::int64_t> digits(TDecimalBlocks::kMaxTokens, 0);
  std::vector<int> decimals(TDecimalBlocks::kMaxTokens, 0);
  outcome.digitsTaken =
      TDecimalBlocks::ReadDigits(text.data(), digits.data(), decimals.data(), outcome.negativeZeros, count);
  if (outcome.digitsTaken != 0) {
    outcome.digits.assign(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(count));
    outcome.decimals.assign(decimals.begin(), decimals.begin() + static_cast<std::ptrdiff_t>(count));
  }
  return outcome;
}

void ExpectParsersAgree(const std::string& text, const TBlockOutcome& outcome) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < outcome.taken) {
    while (i < outcome.taken && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const std::size_t start = i;
    while (i < outcome.taken && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  ASSERT_EQ(outcome.cells.size(), tokens.size()) << text;
  bool plain = true;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    double expected;
    ASSERT_TRUE(TDecimalParser::Parse(tokens[k].data(), tokens[k].size(), expected)) << tokens[k];
    EXPECT_EQ(Bits(outcome.cells[k]), Bits(expected)) << "token " << tokens[k] << " of " << text;
    std::int64_t digits;
    int decimals;
    const bool read = TPlainDecimal::Read(tokens[k].data(), tokens[k].size(), digits, decimals);
    plain = plain && read;
    if (outcome.digitsTaken == 0 || k >= outcome.digits.size()) continue;
    const double value = outcome.digits[k] != 0 ? TPlainDecimal::Value(outcome.digits[k], outcome.decimals[k])
                         : (outcome.negativeZeros >> k & 1u) != 0 ? -0.0
                                                                  : 0.0;
    EXPECT_EQ(Bits(value), Bits(expected)) << tokens[k];
    if (read) {
      EXPECT_TRUE(digits == outcome.digits[k] && decimals == outcome.decimals[k]) << tokens[k];
    }
  }
  if (outcome.digitsTaken == 0) {
    EXPECT_FALSE(plain && outcome.taken != 0) << "the digits of plain decimals were left: " << text;
  } else {
    EXPECT_TRUE(outcome.digitsTaken == outcome.taken && outcome.digits.size() == tokens.size()) << text;
  }
}

class DecimalBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TDecimalBlocks::Available()) GTEST_SKIP() << "no AVX-512 with VBMI2 here, or GRIDTALLY_NO_AVX512 is set";
  }
};

TEST_F(DecimalBlocks, ShortDecimalsOfEveryShapeReadAsTheParserReadsThem) {
  struct TCase {
    const char* text;
    std::size_t taken;  // where the reading stops: the white space after the last whole token
  };
  const TCase cases[] = {
      {"3297.84 4071.48 2390.37 2554.40 2468.25 3094.49 3646.17 3483.72 2504.8", 63},
      // Signs, zeros, points at either end, eight bytes in all, each kind of white space.
      {"-0 0 -0.0 5. .5 -.5 -5. 00000000 -0000000 99999999\t-9999999\n1", 59},
      {"9999999.\r.9999999\v-.000001\f12345678 -1234567 1234.567\r\n-2.5 3", 59},
      // Every token shorter than a lane, and more than eight in a block.
      {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2", 61},
      // A run of white space before the first token, and a token cut by the block's end.
      {"                                        -9999 -9999 42 123456789", 54},
      // Tokens of nine to sixteen bytes beside short ones, 2^53 - 1 the greatest.
      {"123456789 -12345678 1234567.8 0.0000001 538.030029296875 -1.5 7", 61},
      {"9007199254740991 -.00000000000001 99999999999999.9 -0 5. .5", 56},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TBlockOutcome outcome = ReadBlock(c.text);
    EXPECT_EQ(outcome.taken, c.taken);
    ExpectParsersAgree(c.text, outcome);
  }
  const TBlockOutcome outcome = ReadBlock("-0 5.");
  ASSERT_FALSE(outcome.cells.empty());
  EXPECT_TRUE(std::signbit(outcome.cells[0]));
}

TEST_F(DecimalBlocks, ABlockWithAnyOtherTokenIsLeftWhole) {
  // Each among short decimals: what the parser refuses, what it reads by other
  // stages (digits of 2^53 and more, an exponent), and what is too long for a lane.
  const char* const others[] = {"1.2.3",
                                "1..2",
                                "--1",
                                "1-",
                                "-5-",
                                ".",
                                "-",
                                "-.",
                                "+1",
                                "1e5",
                                "1E-2",
                                "nan",
                                "null",
                                "inf",
                                "0x1",
                                "1,5",
                                "\xc2\xa0",
                                "9007199254740992",
                                "-9999999999999999",
                                "12345678901234567",
                                "0.1234567890123456"};
  for (const char* other : others) {
    SCOPED_TRACE(other);
    EXPECT_EQ(ReadBlock(std::string("12.5 ") + other + " 3 4 ").taken, 0u);
    EXPECT_EQ(ReadBlock(std::string(other) + " 3 4 ").taken, 0u);
  }
  // No token ends in the block: one long token, or one that runs past its end.
  EXPECT_EQ(ReadBlock(std::string(kBlock, '7')).taken, 0u);
  EXPECT_EQ(ReadBlock(std::string(60, ' ') + "1234").taken, 0u);
}

TEST_F(DecimalBlocks, DigitsAreReadAsPlainDecimalsWithTheSignsOfZerosAndLongDigitsAreLeft) {
  struct TCase {
    const char* text;
    bool taken;
  };
  const TCase cases[] = {
      {"3297.84 -9999 5. .5 -.5 -5. -999999999999999 .000000000000001 7 ", true},
      // Sixteen digit characters of fifteen digits: read, though TPlainDecimal counts characters.
      {"0000000000000001 -000000000000.25 1 ", true},
      {"3297.84 0 -0 1 -.0 0.000 -0.000 -00 2 ", true},
      {"3297.84 -0.000 12345678.9 -0. 1 ", true},
      {"3297.84 1234567890123456 1 ", false},
      {"3297.84 1000000000000000 1 ", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TBlockOutcome outcome = ReadBlock(c.text);
    EXPECT_NE(outcome.taken, 0u);
    EXPECT_EQ(outcome.digitsTaken != 0, c.taken);
    ExpectParsersAgree(c.text, outcome);
  }
}

TEST_F(DecimalBlocks, AllWhiteSpaceIsTakenWhole) {
  const TBlockOutcome outcome = ReadBlock(std::string(kBlock, ' '));
  EXPECT_EQ(outcome.taken, kBlock);
  EXPECT_TRUE(outcome.cells.empty());
}

TEST_F(DecimalBlocks, RandomShortDecimalsReadAsTheParserReadsThem) {
  // Blocks of tokens of at most eight bytes, and blocks of up to sixteen.
  std::mt19937_64 random(2026);
  const char kSpaces[] = {' ', '\t', '\n', '\r', '\v', '\f'};
  for (int trial = 0; trial < 40000; ++trial) {
    const std::size_t longest = trial % 2 == 0 ? 8 : TDecimalBlocks::kMaxTokenBytes;
    std::string text;
    while (text.size() < kBlock) {
      std::string token = random() % 4 == 0 ? "-" : "";
      const std::size_t digits = 1 + random() % (longest - 1 - token.size());
      const std::size_t point = random() % 3 == 0 ? digits + 1 : random() % (digits + 1);
      for (std::size_t d = 0; d < digits; ++d) {
        if (d == point) token += '.';
        token += static_cast<char>('0' + random() % 10);
      }
      if (point == digits) token += '.';
      text += token;
      text += kSpaces[random() % 4 == 0 ? random() % sizeof kSpaces : 0];
    }
    const TBlockOutcome outcome = ReadBlock(text);
    ASSERT_NE(outcome.taken, 0u) << text;
    ExpectParsersAgree(text.substr(0, kBlock), outcome);
  }
}

TEST_F(DecimalBlocks, TokenStartsAreCountedAsByteByByte) {
  // Runs of white space of every kind and of bytes next to it in the byte order
  // (backspace, shift out, unit separator, '!', bytes above 127), across blocks,
  // after a byte before the text that ends a token or does not.
  const std::string kBytes = std::string(" \t\n\v\f\r\b\x0e\x1f!9.-\x80\xff", 16);
  std::mt19937_64 random(14);
  for (int trial = 0; trial < 2000; ++trial) {
    const std::size_t blocks = 1 + random() % 4;
    std::string text;
    while (text.size() < blocks * kBlock) text.append(1 + random() % 9, kBytes[random() % kBytes.size()]);
    text.resize(blocks * kBlock);
    const unsigned spaceBefore = static_cast<unsigned>(random() % 2);
    std::size_t expected = 0;
    bool space = spaceBefore == 1;
    for (const char c : text) {
      const bool next = std::isspace(static_cast<unsigned char>(c)) != 0;
      expected += space && !next;
      space = next;
    }
    unsigned spaceAfter = spaceBefore;
    EXPECT_EQ(TDecimalBlocks::CountTokenStarts(text.data(), blocks, spaceAfter), expected) << trial;
    EXPECT_EQ(spaceAfter, space ? 1u : 0u) << trial;
  }
}
}  // namespace
