#pragma once

#include <cstddef>
#include <cstdint>

// The library's AVX-512 routines (this reading, its token count, TKeyBuckets's
// search) are built where the compiler can target AVX-512 in one function of an
// otherwise baseline build; GRIDTALLY_PORTABLE_WORDS keeps them out, as it keeps
// out the other x86 routines. Available() tells whether they run.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(GRIDTALLY_PORTABLE_WORDS)
#define GRIDTALLY_AVX512_ROUTINES 1
#endif

// Reads the short decimals of a block of text many at a time, in the vector units
// of machines that have AVX-512 with its byte permutations (VBMI and VBMI2). A
// block is kBlockBytes bytes; every token that ends inside it (white space after
// it) is read, when each is an optional '-', at most kMaxTokenBytes bytes of
// digits and at most one point, with at least one digit and digits that make less
// than 2^53: "3297.84", "-0", "5.", ".5", "538.030029296875". Such a token gives
// the double that TDecimalParser::Parse gives: its digits w and 10^d for its d
// digits after the point are exact doubles, and one IEEE division w / 10^d rounds
// correctly (Clinger's fast path).
//
// How a block is read:
//   1. Byte masks of the block: white space, digits, points and '-'. From them
//      the tokens' starts and ends, and the checks that need no token apart: no
//      other byte, a '-' only where a token starts, no run of more than
//      kMaxTokenBytes bytes.
//   2. The positions of the starts and of the ends, compressed into bytes
//      (VPCOMPRESSB on 0, 1, ..., 63), and each token's bytes gathered (VPERMB)
//      into a lane of its own, its last byte at the lane's top, zeros before its
//      first: eight 64-bit lanes at a time when no token of the block is longer
//      than eight bytes, four 128-bit lanes otherwise.
//   3. In each lane, the bytes below the point moved up over it; the digits made
//      one integer by SWAR in vector lanes (pairs by VPMADDUBSW, fours by
//      VPMADDWD, eights by VPMULUDQ, sixteens by VPMULLQ); the number of digits
//      after the point from the point byte's place (VPLZCNTQ in a 64-bit lane, a
//      bit scan of the byte mask in a 128-bit one); the integer converted to a
//      double and divided by that power of ten; the sign set where the lane
//      holds a '-'.
// A block with any other token is left to the caller's scalar reading, whole.
// ReadDigits stops before the conversion and hands out the integers and their
// numbers of decimals, for a census that counts plain decimals by their digits.
//
// The same masks count the tokens of a stretch of text a block at a time, for a
// reader that skips tokens (TGridScanner::SkipTokens).
class TDecimalBlocks {
 public:
  static constexpr std::size_t kBlockBytes = 64;
  // The longest token read: sixteen bytes make one 128-bit lane.
  static constexpr std::size_t kMaxTokenBytes = 16;
  // The most tokens that can end in one block: a byte and the white space after it.
  static constexpr std::size_t kMaxTokens = kBlockBytes / 2;

  // An environment variable that, set to anything when the first grid is read,
  // keeps every reading token by token: to compare the two, or to rule this one
  // out.
  static constexpr const char* kScalarVariable = "GRIDTALLY_NO_AVX512";

  // Whether this machine and this build read blocks, and kScalarVariable is not
  // set; when not, Read must not be called. The library's other AVX-512 routines
  // run where this one does, under the same switch.
  static bool Available();

  // Reads the tokens that end in the kBlockBytes bytes at `block` into out[0],
  // out[1], ..., and sets `cells` to how many. The block must start a token or
  // be white space at its first byte, and no token may run into it from before.
  // Returns the bytes taken: up to the white space that ends the last token read
  // (the rest of the block is left), the whole block when it is all white space,
  // or 0 when no token ends in the block or one of them is not a short decimal;
  // `out` is then left unspecified beyond what was written before.
  static std::size_t Read(const char* block, double* out, std::size_t& cells);

  // The same for a census that counts plain decimals by their digits
  // (TPlainDecimal): each token's digits as one signed integer into digits[0],
  // digits[1], ..., and its digits after the point into decimals[0], ...; its
  // value is TPlainDecimal::Value of the two, and for a zero (digits 0) -0 where
  // bit i of `negativeZeros` is set for token i ("-0", "-0.00"). A block is also
  // left when one of its tokens has digits of TPlainDecimal::kDigitsEnd or more.
  static std::size_t ReadDigits(const char* block, std::int64_t* digits, int* decimals, std::uint32_t& negativeZeros,
                                std::size_t& cells);

  // The tokens that start in the `blocks` blocks of kBlockBytes bytes at `p`, as
  // TMachineWords::CountTokenStarts counts them: a token starts at each byte that
  // is no white space and follows white space, or follows the byte before `p`
  // when `space` is 1. Sets `space` to whether the last byte is white space. Only
  // where Available().
  static std::size_t CountTokenStarts(const char* p, std::size_t blocks, unsigned& space);
};
