#include "TMachineWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {
// Each twin is held to TByteWords, which goes one byte at a time, and, where a
// plain answer is at hand, to that answer too. The portable twin is built on every
// machine, so it is tested here also where the x86 twin is the one in use.
#if defined(GRIDTALLY_X86_WORDS)
using TTwins = ::testing::Types<TPortableWords, TX86Words>;
#else
using TTwins = ::testing::Types<TPortableWords>;
#endif

template <class TWords>
class MachineWords : public ::testing::Test {};
// Names each run of the tests after its twin.
struct TTwinNames {
  template <class TWords>
  static std::string GetName(int) {
    return std::is_same_v<TWords, TPortableWords> ? "Portable" : "X86";
  }
};
TYPED_TEST_SUITE(MachineWords, TTwins, TTwinNames);

constexpr std::size_t kBlock = TByteWords::kBlock;

// The bytes that are white space to the reader, bytes next to them, which a
// compare off by one would take for space, and the same with the high bit set,
// which a test of the low seven bits alone would take for them.
const char kEdgeBytes[] = {' ', '\t', '\n',   '\v',   '\f',   '\r',   '\x08', '\x0e', '\x1f',
                           '!', '\0', '\x7f', '\x80', '\x89', '\x8d', '\xa0', '\xff'};
// Bytes that are no white space, for tokens.
const char kTokenBytes[] = {'x', '7', '\0', '\x08', '\x0e', '\x80', '\x89', '\xa0', '\xff'};
// Digits and the bytes near them.
const char kNearDigits[] = {'0', '9', '/', ':', ' ', '.', '\0', '\xf9', '\xfa', '\xff', '\xb0', '\x2a'};

bool IsWhiteSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Edge bytes and random ones, half and half.
std::string RandomBlock(std::mt19937_64& random) {
  std::string block(kBlock, ' ');
  for (char& c : block) c = random() % 2 ? kEdgeBytes[random() % sizeof kEdgeBytes] : static_cast<char>(random() % 256);
  return block;
}

TYPED_TEST(MachineWords, TokenStartsAreCountedAsByteByByte) {
  // Runs of random blocks, of tokens that cross the blocks' edges, and of a
  // single token; runs past the 255 blocks that one count can take, with the
  // byte before the run white space or not.
  std::mt19937_64 random(23);
  for (std::size_t blocks :
       {std::size_t{0}, std::size_t{1}, std::size_t{254}, std::size_t{255}, std::size_t{256}, std::size_t{1000}}) {
    for (int shape = 0; shape < 3; ++shape) {
      std::string text;
      for (std::size_t b = 0; b < blocks; ++b) {
        std::string block = RandomBlock(random);
        if (shape == 1) block = std::string(block.size() / 2 + b % 7, 'x') + " 7";
        if (shape == 2) block = std::string(kBlock, '5');
        text += block.substr(0, kBlock);
        text.resize((b + 1) * kBlock, ' ');
      }
      for (unsigned before : {0u, 1u}) {
        unsigned twinSpace = before;
        unsigned byteSpace = before;
        ASSERT_EQ(TypeParam::CountTokenStarts(text.data(), blocks, twinSpace),
                  TByteWords::CountTokenStarts(text.data(), blocks, byteSpace))
            << blocks << " blocks, shape " << shape << ", space before " << before;
        ASSERT_EQ(twinSpace, byteSpace);
      }
    }
  }
  // One token of 0 to 17 bytes at each place in two blocks (so across the words
  // of a block and across the blocks), between each kind of white space.
  const std::size_t kTwoBlocks = 2 * kBlock;
  for (std::size_t length = 0; length <= kBlock + 1; ++length)
    for (std::size_t at = 0; at < kTwoBlocks; ++at)
      for (char delimiter : {' ', '\t', '\n', '\v', '\f', '\r'})
        for (unsigned before : {0u, 1u}) {
          std::string text(kTwoBlocks, delimiter);
          for (std::size_t i = at; i < std::min(at + length, kTwoBlocks); ++i)
            text[i] = kTokenBytes[(at + i) % sizeof kTokenBytes];
          unsigned space = before;
          const std::size_t expected = length > 0 && (at > 0 || before == 1) ? 1 : 0;
          ASSERT_EQ(TypeParam::CountTokenStarts(text.data(), 2, space), expected)
              << length << " bytes at " << at << ", space before " << before;
          ASSERT_EQ(space, at + length < kTwoBlocks ? 1u : 0u) << length << " bytes at " << at;
        }
  // One token per block, each at the block's first byte: no start is missed
  // where the last space of one block meets the next.
  const std::string alternating = "x" + std::string(kBlock - 1, ' ');
  std::string text;
  for (int b = 0; b < 600; ++b) text += alternating;
  unsigned space = 1;
  EXPECT_EQ(TypeParam::CountTokenStarts(text.data(), 600, space), 600u);
  EXPECT_EQ(space, 1u);
}

TYPED_TEST(MachineWords, MasksAreMadeAsByteByByte) {
  // Every byte at every place of a block, among bytes that are white space or not.
  for (char background : {'x', ' '})
    for (std::size_t at = 0; at < kBlock; ++at)
      for (int c = 0; c < 256; ++c) {
        std::string block(kBlock, background);
        block[at] = static_cast<char>(c);
        unsigned spaces = 0;
        for (std::size_t i = 0; i < kBlock; ++i)
          spaces |= static_cast<unsigned>(IsWhiteSpace(static_cast<unsigned char>(block[i]))) << i;
        ASSERT_EQ(TypeParam::SpaceMask(block.data()), spaces) << c << " at " << at;
        for (char byte : {'\n', '\r', ' ', '\0', '\x80', '\xff', static_cast<char>(c)}) {
          unsigned equal = 0;
          for (std::size_t i = 0; i < kBlock; ++i) equal |= static_cast<unsigned>(block[i] == byte) << i;
          ASSERT_EQ(TypeParam::EqualMask(block.data(), byte), equal) << c << " at " << at << ", byte " << int{byte};
        }
      }
  std::mt19937_64 random(17);
  for (int i = 0; i < 20000; ++i) {
    const std::string block = RandomBlock(random);
    ASSERT_EQ(TypeParam::SpaceMask(block.data()), TByteWords::SpaceMask(block.data()));
    for (char byte : {'\n', ' ', '\xff', '\0'})
      ASSERT_EQ(TypeParam::EqualMask(block.data(), byte), TByteWords::EqualMask(block.data(), byte));
  }
}

TYPED_TEST(MachineWords, BitsAndWideProductsAreFoundAsBitByBit) {
  std::mt19937_64 random(19);
  for (int i = 0; i < 20000; ++i) {
    const auto bits = static_cast<unsigned>(random());
    ASSERT_EQ(TypeParam::CountOnes(bits), TByteWords::CountOnes(bits)) << bits;
    const unsigned lowest = bits >> (random() % 32) | 1u << (random() % 32);
    ASSERT_EQ(TypeParam::LowestOne(lowest), TByteWords::LowestOne(lowest)) << lowest;
    const std::uint64_t wide = random() >> (random() % 64) | std::uint64_t{1} << (random() % 64);
    ASSERT_EQ(TypeParam::LowestOne(wide), TByteWords::LowestOne(wide)) << wide;
    const std::uint64_t leading = (random() | std::uint64_t{1} << 63) >> (random() % 64);
    ASSERT_EQ(TypeParam::LeadingZeros(leading), TByteWords::LeadingZeros(leading)) << leading;
    const std::uint64_t a = random() >> (random() % 64);
    const std::uint64_t b = random() >> (random() % 64);
    std::uint64_t twinHigh = 0;
    std::uint64_t byteHigh = 1;
    ASSERT_EQ(TypeParam::MultiplyWide(a, b, twinHigh), TByteWords::MultiplyWide(a, b, byteHigh));
    ASSERT_EQ(twinHigh, byteHigh) << a << " " << b;
  }
  for (unsigned bits : {0u, 1u, 0x80000000u, 0x55555555u, ~0u}) {
    ASSERT_EQ(TypeParam::CountOnes(bits), TByteWords::CountOnes(bits)) << bits;
    if (bits != 0) {
      ASSERT_EQ(TypeParam::LowestOne(bits), TByteWords::LowestOne(bits)) << bits;
    }
  }
  EXPECT_EQ(TypeParam::CountOnes(~0u), 32);
  EXPECT_EQ(TypeParam::LeadingZeros(1), 63);
  EXPECT_EQ(TypeParam::LeadingZeros(~std::uint64_t{0}), 0);
  EXPECT_EQ(TByteWords::LeadingZeros(1), 63);
  // The carries out of the middle words: (2^64 - 1)^2 = 2^128 - 2^65 + 1,
  // 2^63 * 2 = 2^64, and (2^32 - 1)(2^32 + 1) = 2^64 - 1.
  struct Product {
    std::uint64_t a, b, low, high;
  };
  const std::uint64_t ones = ~std::uint64_t{0};
  for (const Product& p : {Product{ones, ones, 1, ones - 1}, Product{std::uint64_t{1} << 63, 2, 0, 1},
                           Product{0xffffffffu, 0x100000001u, ones, 0}}) {
    std::uint64_t twinHigh = 0;
    std::uint64_t byteHigh = 0;
    EXPECT_EQ(TypeParam::MultiplyWide(p.a, p.b, twinHigh), p.low) << p.a << " " << p.b;
    EXPECT_EQ(twinHigh, p.high) << p.a << " " << p.b;
    EXPECT_EQ(TByteWords::MultiplyWide(p.a, p.b, byteHigh), p.low) << p.a << " " << p.b;
    EXPECT_EQ(byteHigh, p.high) << p.a << " " << p.b;
  }
}

TYPED_TEST(MachineWords, DigitsAreReadAsByteByByte) {
  // Eight digits, or a byte near the digits among them.
  std::mt19937_64 random(29);
  for (int i = 0; i < 20000; ++i) {
    std::string digits(8, '0');
    for (char& c : digits) c = static_cast<char>('0' + random() % 10);
    if (i % 2) digits[random() % 8] = kNearDigits[random() % sizeof kNearDigits];
    std::uint32_t twin = 1;
    std::uint32_t bytes = 2;
    const bool read = TByteWords::ReadEightDigits(digits.data(), bytes);
    ASSERT_EQ(TypeParam::ReadEightDigits(digits.data(), twin), read) << digits;
    if (!read) continue;
    ASSERT_EQ(twin, bytes) << digits;
    ASSERT_EQ(std::to_string(twin + 100000000u).substr(1), digits);
  }
  // Every byte at every place of eight nines, where a carry between bytes would
  // show first.
  for (std::size_t at = 0; at < 8; ++at)
    for (int c = 0; c < 256; ++c) {
      std::string digits(8, '9');
      digits[at] = static_cast<char>(c);
      std::uint32_t value = 0;
      const bool digit = c >= '0' && c <= '9';
      ASSERT_EQ(TypeParam::ReadEightDigits(digits.data(), value), digit) << c << " at " << at;
      if (digit) {
        ASSERT_EQ(value, std::stoul(digits)) << digits;
      }
    }
  // The last 1 to 16 of a block of digits, behind bytes that are not looked at;
  // then with a byte near the digits among them.
  const int block = static_cast<int>(kBlock);
  for (int i = 0; i < 20000; ++i) {
    std::string digits(kBlock, '0');
    for (char& c : digits) c = static_cast<char>('0' + random() % 10);
    const int count = 1 + i % block;
    std::string tail =
        std::string(block - count, kNearDigits[random() % sizeof kNearDigits]) + digits.substr(block - count);
    std::uint64_t twin = 1;
    std::uint64_t bytes = 2;
    ASSERT_TRUE(TypeParam::ReadDigitsBefore(tail.data() + block, count, twin)) << tail;
    ASSERT_EQ(twin, std::stoull(digits.substr(block - count))) << tail;
    tail[block - count + static_cast<int>(random() % count)] = kNearDigits[random() % sizeof kNearDigits];
    const bool read = TByteWords::ReadDigitsBefore(tail.data() + block, count, bytes);
    ASSERT_EQ(TypeParam::ReadDigitsBefore(tail.data() + block, count, twin), read) << tail;
    if (read) {
      ASSERT_EQ(twin, bytes) << tail;
    }
  }
  // Every byte at every place of a block of nines, read as runs of each length.
  for (int count = 1; count <= block; ++count)
    for (int at = 0; at < block; ++at)
      for (int c = 0; c < 256; ++c) {
        std::string tail(kBlock, '9');
        tail[at] = static_cast<char>(c);
        std::uint64_t twin = 0;
        const bool read = at < block - count || (c >= '0' && c <= '9');
        ASSERT_EQ(TypeParam::ReadDigitsBefore(tail.data() + block, count, twin), read)
            << count << " digits, " << c << " at " << at;
        if (read) {
          ASSERT_EQ(twin, std::stoull(tail.substr(block - count))) << count << " digits, " << c << " at " << at;
        }
      }
}

TYPED_TEST(MachineWords, PointedDigitsAreReadAsByteByByte) {
  // Texts of every length a word holds, of digits, points and bytes near the
  // digits; each is also read behind and before other bytes, which must not be
  // looked at.
  const char kPointedBytes[] = {'0', '1', '5', '9', '.', '.', '/', ':', '-', 'e', ' ', '\0', '\xae', '\xb0'};
  std::mt19937_64 random(31);
  for (int i = 0; i < 200000; ++i) {
    const int length = 1 + i % TByteWords::kMaxPointedBytes;
    std::string text(static_cast<std::size_t>(length), '0');
    for (char& c : text)
      c = i % 3 ? static_cast<char>('0' + random() % 10) : kPointedBytes[random() % sizeof kPointedBytes];
    if (i % 3 == 1) text[random() % text.size()] = '.';
    const std::string around = "..." + text + "...";
    const char* const at = around.data() + 3;
    std::uint32_t bytes = 1;
    int bytesFraction = -1;
    const bool read = TByteWords::ReadPointedDigits(at, length, bytes, bytesFraction);
    std::uint32_t twin = 2;
    int twinFraction = -2;
    ASSERT_EQ(TypeParam::ReadPointedDigits(at, length, twin, twinFraction), read) << text;
    // The plain answer: digits and at most one point, and at least one digit.
    const auto point = text.find('.');
    std::string digits = text;
    if (point != std::string::npos) digits.erase(point, 1);
    const bool plain = !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
    ASSERT_EQ(read, plain) << text;
    if (!read) continue;
    ASSERT_EQ(twin, bytes) << text;
    ASSERT_EQ(twinFraction, bytesFraction) << text;
    // Read as eight digits, zeros appended, over the matching power of ten.
    const int padding = TByteWords::kMaxPointedBytes - static_cast<int>(digits.size());
    ASSERT_EQ(bytes, std::stoul(digits + std::string(static_cast<std::size_t>(padding), '0'))) << text;
    ASSERT_EQ(bytesFraction, padding + (point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1)))
        << text;
  }
}

TYPED_TEST(MachineWords, DigitTextIsMadeAsByteByByte) {
  // Eight digits as text: at random, and at every power of ten and its neighbours,
  // where the splits into halves, pairs and digits carry.
  std::mt19937_64 random(31);
  std::vector<std::uint32_t> numbers{0, 99999999};
  for (std::uint32_t ten = 1; ten <= 10000000; ten *= 10) numbers.insert(numbers.end(), {ten - 1, ten, ten + 1});
  for (int i = 0; i < 20000; ++i) numbers.push_back(static_cast<std::uint32_t>(random() % 100000000));
  for (std::uint32_t number : numbers) {
    const std::uint64_t word = TypeParam::EightDigitsText(number);
    ASSERT_EQ(word, TByteWords::EightDigitsText(number)) << number;
    char twin[8];
    char bytes[8];
    TypeParam::StoreText(twin, word);
    TByteWords::StoreText(bytes, word);
    ASSERT_EQ(std::string(twin, 8), std::string(bytes, 8)) << number;
    ASSERT_EQ(std::string(twin, 8), std::to_string(number + 100000000u).substr(1));
  }
}

TYPED_TEST(MachineWords, StreamedCopiesAreCopies) {
  std::mt19937_64 random(37);
  std::vector<std::uint64_t> from(64);
  for (auto& word : from) word = random();
  alignas(64) std::uint64_t twin[64] = {};
  alignas(64) std::uint64_t bytes[64] = {};
  for (std::size_t count : {1u, 8u, 64u}) {
    TypeParam::StreamWords(twin, from.data(), count);
    TypeParam::StoreFence();
    TByteWords::StreamWords(bytes, from.data(), count);
    for (std::size_t i = 0; i < 64; ++i) ASSERT_EQ(twin[i], bytes[i]) << count << " " << i;
    EXPECT_EQ(twin[count - 1], from[count - 1]);
  }

  // Values from every start against a 16-byte boundary, with and without a last
  // value left out of the pairs; the values around the copy stay as they were.
  std::vector<double> values(from.size());
  std::memcpy(values.data(), from.data(), from.size() * sizeof(double));
  for (std::size_t start : {0u, 1u})
    for (std::size_t count : {0u, 1u, 2u, 3u, 62u, 63u}) {
      alignas(16) double copied[66];
      std::fill(std::begin(copied), std::end(copied), -0.5);
      TypeParam::StreamDoubles(copied + start, values.data(), count);
      TypeParam::StoreFence();
      for (std::size_t i = 0; i < 66; ++i) {
        const bool inside = i >= start && i < start + count;
        const double expected = inside ? values[i - start] : -0.5;
        ASSERT_EQ(std::memcmp(&copied[i], &expected, sizeof(double)), 0) << start << " " << count << " " << i;
      }
    }
}

#if defined(GRIDTALLY_PORTABLE_WORDS)
static_assert(std::is_same_v<TMachineWords, TPortableWords>, "the build asked for the portable twin");
#endif
}  // namespace
