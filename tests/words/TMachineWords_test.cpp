#include "TMachineWords.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {
// Bytes that are white space to the reader and bytes next to them, which a
// compare off by one would take for space; others at random.
std::string RandomBlock(std::mt19937_64& random) {
  const char edges[] = {' ', '\t', '\n', '\v', '\f', '\r', '\x08', '\x0e', '\x1f', '!', '\0', '\x7f', '\x80', '\xff'};
  std::string block(TPortableWords::kBlock, ' ');
  for (char& c : block) c = random() % 2 ? edges[random() % sizeof edges] : static_cast<char>(random() % 256);
  return block;
}

TEST(MachineWords, TokenStartsAreCountedAlikeByBothTwinsOverManyBlocks) {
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
        if (shape == 2) block = std::string(TPortableWords::kBlock, '5');
        text += block.substr(0, TPortableWords::kBlock);
        text.resize((b + 1) * TPortableWords::kBlock, ' ');
      }
      for (unsigned before : {0u, 1u}) {
        unsigned machineSpace = before;
        unsigned portableSpace = before;
        ASSERT_EQ(TMachineWords::CountTokenStarts(text.data(), blocks, machineSpace),
                  TPortableWords::CountTokenStarts(text.data(), blocks, portableSpace))
            << blocks << " blocks, shape " << shape << ", space before " << before;
        ASSERT_EQ(machineSpace, portableSpace);
      }
    }
  }
  // One token per block, each at the block's first byte: no start is missed
  // where the last space of one block meets the next.
  const std::string alternating = "x" + std::string(TPortableWords::kBlock - 1, ' ');
  std::string text;
  for (int b = 0; b < 600; ++b) text += alternating;
  unsigned space = 1;
  EXPECT_EQ(TMachineWords::CountTokenStarts(text.data(), 600, space), 600u);
  EXPECT_EQ(space, 1u);
}

TEST(MachineWords, TheMachineTwinsGiveThePortableResults) {
  std::mt19937_64 random(17);
  for (int i = 0; i < 20000; ++i) {
    const std::string block = RandomBlock(random);
    ASSERT_EQ(TMachineWords::SpaceMask(block.data()), TPortableWords::SpaceMask(block.data()));
    for (char byte : {'\n', ' ', '\xff', '\0'})
      ASSERT_EQ(TMachineWords::EqualMask(block.data(), byte), TPortableWords::EqualMask(block.data(), byte));
    const auto bits = static_cast<unsigned>(random());
    ASSERT_EQ(TMachineWords::CountOnes(bits), TPortableWords::CountOnes(bits));
    const unsigned lowest = bits >> (random() % 32) | 1u << (random() % 32);
    ASSERT_EQ(TMachineWords::LowestOne(lowest), TPortableWords::LowestOne(lowest)) << lowest;
    const std::uint64_t a = random() >> (random() % 64);
    const std::uint64_t b = random() >> (random() % 64);
    std::uint64_t machineHigh = 0;
    std::uint64_t portableHigh = 1;
    ASSERT_EQ(TMachineWords::MultiplyWide(a, b, machineHigh), TPortableWords::MultiplyWide(a, b, portableHigh));
    ASSERT_EQ(machineHigh, portableHigh) << a << " " << b;
    const std::uint64_t leading = (random() | std::uint64_t{1} << 63) >> (random() % 64);
    ASSERT_EQ(TMachineWords::LeadingZeros(leading), TPortableWords::LeadingZeros(leading)) << leading;
  }
  // The carries out of the middle words: (2^64 - 1)^2 = 2^128 - 2^65 + 1.
  std::uint64_t high = 0;
  EXPECT_EQ(TPortableWords::MultiplyWide(~std::uint64_t{0}, ~std::uint64_t{0}, high), 1u);
  EXPECT_EQ(high, ~std::uint64_t{1});
  EXPECT_EQ(TPortableWords::MultiplyWide(std::uint64_t{1} << 63, 2, high), 0u);
  EXPECT_EQ(high, 1u);
  // Eight digits, or a byte near the digits among them.
  const char near[] = {'0', '9', '/', ':', ' ', '.', '\0', '\xf9', '\xfa', '\xff', '\xb0', '\x2a'};
  for (int i = 0; i < 20000; ++i) {
    std::string digits(8, '0');
    for (char& c : digits) c = static_cast<char>('0' + random() % 10);
    if (i % 2) digits[random() % 8] = near[random() % sizeof near];
    std::uint32_t machine = 1;
    std::uint32_t portable = 2;
    const bool read = TPortableWords::ReadEightDigits(digits.data(), portable);
    ASSERT_EQ(TMachineWords::ReadEightDigits(digits.data(), machine), read) << digits;
    if (!read) continue;
    ASSERT_EQ(machine, portable) << digits;
    ASSERT_EQ(std::to_string(portable + 100000000u).substr(1), digits);
  }
  // The last 1 to 16 of a block of digits, behind bytes that are not looked at;
  // then with a byte near the digits among them.
  const int block = static_cast<int>(TPortableWords::kBlock);
  for (int i = 0; i < 20000; ++i) {
    std::string digits(TPortableWords::kBlock, '0');
    for (char& c : digits) c = static_cast<char>('0' + random() % 10);
    const int count = 1 + i % block;
    std::string tail = std::string(block - count, near[random() % sizeof near]) + digits.substr(block - count);
    std::uint64_t machine = 1;
    std::uint64_t portable = 2;
    ASSERT_TRUE(TMachineWords::ReadDigitsBefore(tail.data() + block, count, machine)) << tail;
    ASSERT_EQ(machine, std::stoull(digits.substr(block - count))) << tail;
    tail[block - count + static_cast<int>(random() % count)] = near[random() % sizeof near];
    const bool read = TPortableWords::ReadDigitsBefore(tail.data() + block, count, portable);
    ASSERT_EQ(TMachineWords::ReadDigitsBefore(tail.data() + block, count, machine), read) << tail;
    if (read) {
      ASSERT_EQ(machine, portable) << tail;
    }
  }
  // Eight digits as text: at random, and at every power of ten and its neighbours,
  // where the splits into halves, pairs and digits carry.
  std::vector<std::uint32_t> numbers{0, 99999999};
  for (std::uint32_t ten = 1; ten <= 10000000; ten *= 10) numbers.insert(numbers.end(), {ten - 1, ten, ten + 1});
  for (int i = 0; i < 20000; ++i) numbers.push_back(static_cast<std::uint32_t>(random() % 100000000));
  for (std::uint32_t number : numbers) {
    char machine[8];
    char portable[8];
    TMachineWords::StoreText(machine, TMachineWords::EightDigitsText(number));
    TPortableWords::StoreText(portable, TPortableWords::EightDigitsText(number));
    ASSERT_EQ(std::string(machine, 8), std::string(portable, 8)) << number;
    ASSERT_EQ(std::string(portable, 8), std::to_string(number + 100000000u).substr(1));
  }
  EXPECT_EQ(TPortableWords::LeadingZeros(1), 63);
  EXPECT_EQ(TPortableWords::LeadingZeros(~std::uint64_t{0}), 0);
  for (unsigned bits : {0u, 1u, 0x80000000u, ~0u})
    ASSERT_EQ(TMachineWords::CountOnes(bits), TPortableWords::CountOnes(bits));
  for (int c = 0; c < 256; ++c) {
    std::string block(TPortableWords::kBlock, 'x');
    block[c % TPortableWords::kBlock] = static_cast<char>(c);
    const bool space = c == ' ' || (c >= '\t' && c <= '\r');
    EXPECT_EQ(TPortableWords::SpaceMask(block.data()), space ? 1u << (c % TPortableWords::kBlock) : 0u) << c;
    EXPECT_EQ(TMachineWords::SpaceMask(block.data()), TPortableWords::SpaceMask(block.data())) << c;
  }

  std::vector<std::uint64_t> from(64);
  for (auto& word : from) word = random();
  alignas(64) std::uint64_t machine[64] = {};
  alignas(64) std::uint64_t portable[64] = {};
  for (std::size_t count : {1u, 8u, 64u}) {
    TMachineWords::StreamWords(machine, from.data(), count);
    TMachineWords::StoreFence();
    TPortableWords::StreamWords(portable, from.data(), count);
    for (std::size_t i = 0; i < 64; ++i) ASSERT_EQ(machine[i], portable[i]) << count << " " << i;
    EXPECT_EQ(machine[count - 1], from[count - 1]);
  }

  // Values from every start against a 16-byte boundary, with and without a last
  // value left out of the pairs; the values around the copy stay as they were.
  std::vector<double> values(from.size());
  std::memcpy(values.data(), from.data(), from.size() * sizeof(double));
  for (std::size_t start : {0u, 1u})
    for (std::size_t count : {0u, 1u, 2u, 3u, 62u, 63u}) {
      alignas(16) double copied[66];
      std::fill(std::begin(copied), std::end(copied), -0.5);
      TMachineWords::StreamDoubles(copied + start, values.data(), count);
      TMachineWords::StoreFence();
      for (std::size_t i = 0; i < 66; ++i) {
        const bool inside = i >= start && i < start + count;
        const double expected = inside ? values[i - start] : -0.5;
        ASSERT_EQ(std::memcmp(&copied[i], &expected, sizeof(double)), 0) << start << " " << count << " " << i;
      }
    }
}
}  // namespace
