/*
 * Checks that each TMachineWords routine gives the same result as its TPortableWords twin. Blocks
 * of kBlock bytes, half of them drawn from white space and the bytes next to it, test SpaceMask
 * and EqualMask. Random words test CountOnes and LowestOne, and every byte value is tried at a
 * varying position. A last check copies words with StreamWords.
 */
#include "TMachineWords.h"

#include <cstdint>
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

TEST(MachineWords, TheMachineTwinsGiveThePortableResults) {
  std::mt19937_64 random(17);
  for (int i = 0; i < 20000; ++i) {
    const std::string block = RandomBlock(random);
    ASSERT_EQ(TMachineWords::SpaceMask(block.data()), TPortableWords::SpaceMask(block.data()));
    for (char byte : {'\n', ' ', '\xff', '\0'})
      ASSERT_EQ(TMachineWords::EqualMask(block.data(), byte), TPortableWords::EqualMask(block.data(), byte));
    const auto bits = static_cast<unsigned>(random());
    ASSERT_EQ(TMachineWords::CountOnes(bits), TPortableWords::CountOnes(bits));
    // OR-ing in one bit keeps the argument nonzero, so LowestOne is never given zero.
    const unsigned lowest = bits >> (random() % 32) | 1u << (random() % 32);
    ASSERT_EQ(TMachineWords::LowestOne(lowest), TPortableWords::LowestOne(lowest)) << lowest;
  }
  for (unsigned bits : {0u, 1u, 0x80000000u, ~0u}) ASSERT_EQ(TMachineWords::CountOnes(bits), TPortableWords::CountOnes(bits));
  for (int c = 0; c < 256; ++c) {
    std::string block(TPortableWords::kBlock, 'x');
    // Each byte value c goes at position c % kBlock, so the expected mask is either that single
    // bit or 0.
    block[c % TPortableWords::kBlock] = static_cast<char>(c);
    const bool space = c == ' ' || (c >= '\t' && c <= '\r');
    EXPECT_EQ(TPortableWords::SpaceMask(block.data()), space ? 1u << (c % TPortableWords::kBlock) : 0u) << c;
    EXPECT_EQ(TMachineWords::SpaceMask(block.data()), TPortableWords::SpaceMask(block.data())) << c;
  }

  std::vector<std::uint64_t> from(64);
  for (auto& word : from) word = random();
  alignas(64) std::uint64_t machine[64] = {};
  alignas(64) std::uint64_t portable[64] = {};
  // The arrays are not cleared between counts, and both receive the same copies, so all 64 words
  // can be compared each time.
  for (std::size_t count : {1u, 8u, 64u}) {
    TMachineWords::StreamWords(machine, from.data(), count);
    TMachineWords::StoreFence();
    TPortableWords::StreamWords(portable, from.data(), count);
    for (std::size_t i = 0; i < 64; ++i) ASSERT_EQ(machine[i], portable[i]) << count << " " << i;
    // The last copied word must equal its source, so the two cannot agree merely by both leaving
    // the word untouched.
    EXPECT_EQ(machine[count - 1], from[count - 1]);
  }
}
}  // namespace
