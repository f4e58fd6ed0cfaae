#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "TDoubleBits.h"
#include "TLexicalRules.h"
#include "TMachineWords.h"

// The first stage of every reading of a decimal text: its sign, its digits as one
// integer, where the point stood, and a short exponent. TDecimalParser and
// TPlainDecimal both read with it, so that a text has one shape for both.
//
// A long run of digits, the fraction of a 17-digit value above all, is read eight
// digits at a time by SWAR (several digits in one 64-bit word, joined in pairs,
// fours and eights by multiplications; Lemire, "Number Parsing at a Gigabyte per
// Second", Software: Practice and Experience 51(8), 2021), or, where it ends the
// text, up to 16 digits in one vector (TMachineWords::ReadDigitsBefore).
struct TDecimalDigits {
  // What ReadDigitsAndPoint read: the sign, the digits as one integer (which wraps
  // after 19 digits), where they start (past the sign), and how many come before
  // the point and after it.
  struct TDigitsRead {
    bool negative;
    std::uint64_t integer;
    const char* first;
    int whole;
    int fraction;
  };

  // Reads an optional sign, digits, and optionally a point and more digits, up to
  // the first other character (a second point included); returns where it stopped.
  // With `longFraction` a text of up to eight bytes after its sign that is all
  // digits and one point is read as one word (TMachineWords::ReadPointedDigits),
  // and the digits after the point of a longer one by ReadDigitRun; without it they
  // are read one by one, which costs less for the few of a plain decimal.
  template <bool longFraction>
  static const char* ReadDigitsAndPoint(const char* text, const char* end, TDigitsRead& read);

  // Reads digits from `p` on, up to the first other character, into `integer`
  // (which wraps after 19 digits) and moves `p` past them, one at a time.
  static std::uint64_t ReadDigitsOneByOne(const char*& p, const char* end, std::uint64_t integer);

  // The same for a run that may be long: a run of up to kBlock (16) digits that
  // ends the text is read at once, from the text's last 16 bytes when it has them
  // (from `text` on); a longer one eight digits at a time.
  static std::uint64_t ReadDigitRun(const char* text, const char*& p, const char* end, std::uint64_t integer);

  // The most digits of an exponent that ReadShortExponent reads: three carry every
  // exponent of a double's own text (e-324 to e+308); longer ones are left to the
  // exact conversion.
  static constexpr int kMaxShortExponentDigits = 3;
  static_assert(TDoubleBits::PowerOfTen(kMaxShortExponentDigits) > std::numeric_limits<double>::max_exponent10,
                "a short exponent reaches the greatest double");

  // Reads the exponent that ends a number, "e-05" or "E7": a letter, an optional
  // sign and 1 to kMaxShortExponentDigits digits, and nothing after them.
  static bool ReadShortExponent(const char* p, const char* end, int& exponent);

  // 10^n for n from 0 to 16: what an integer is multiplied by to take n more
  // digits (16, the most of one read, TMachineWords::kBlock).
  static constexpr std::uint64_t kDigitScales[17] = {1,
                                                     10,
                                                     100,
                                                     1000,
                                                     10000,
                                                     100000,
                                                     1000000,
                                                     10000000,
                                                     100000000,
                                                     1000000000,
                                                     10000000000,
                                                     100000000000,
                                                     1000000000000,
                                                     10000000000000,
                                                     100000000000000,
                                                     1000000000000000,
                                                     10000000000000000};
};

inline std::uint64_t TDecimalDigits::ReadDigitsOneByOne(const char*& p, const char* end, std::uint64_t integer) {
  for (; p < end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit >= 10) break;
    integer = integer * 10 + digit;
  }
  return integer;
}

inline std::uint64_t TDecimalDigits::ReadDigitRun(const char* text, const char*& p, const char* end,
                                                  std::uint64_t integer) {
  constexpr auto kBlock = static_cast<std::ptrdiff_t>(TMachineWords::kBlock);
  static_assert(kBlock < static_cast<std::ptrdiff_t>(sizeof kDigitScales / sizeof kDigitScales[0]),
                "a run of a whole block has its scale");
  const std::ptrdiff_t left = end - p;
  std::uint64_t digits;
  // ReadDigitsBefore reads the kBlock bytes before `end`, so the text is checked
  // to hold them.
  if (left > 0 && left <= kBlock && end - text >= kBlock &&
      TMachineWords::ReadDigitsBefore(end, static_cast<int>(left), digits)) {
    p = end;
    return integer * kDigitScales[left] + digits;
  }
  std::uint32_t eight;
  while (end - p >= 8 && TMachineWords::ReadEightDigits(p, eight)) {
    integer = integer * kDigitScales[8] + eight;
    p += 8;
  }
  return ReadDigitsOneByOne(p, end, integer);
}

template <bool longFraction>
inline const char* TDecimalDigits::ReadDigitsAndPoint(const char* text, const char* end, TDigitsRead& read) {
  const char* p = text;
  read.negative = TLexicalRules::ReadSign(p, end);
  read.first = p;
  const std::ptrdiff_t left = end - p;
  std::uint32_t word;
  if (longFraction && left > 0 && left <= TMachineWords::kMaxPointedBytes &&
      TMachineWords::ReadPointedDigits(p, static_cast<int>(left), word, read.fraction)) {
    // Eight digits, zeros appended: those before the point and the fraction's.
    read.integer = word;
    read.whole = TMachineWords::kMaxPointedBytes - read.fraction;
    return end;
  }
  read.integer = ReadDigitsOneByOne(p, end, 0);
  read.whole = static_cast<int>(p - read.first);
  read.fraction = 0;
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    read.integer = longFraction ? ReadDigitRun(text, p, end, read.integer) : ReadDigitsOneByOne(p, end, read.integer);
    read.fraction = static_cast<int>(p - fraction);
  }
  return p;
}

inline bool TDecimalDigits::ReadShortExponent(const char* p, const char* end, int& exponent) {
  if (p == end || (*p != 'e' && *p != 'E')) return false;
  ++p;
  const bool negative = TLexicalRules::ReadSign(p, end);
  if (p == end || end - p > kMaxShortExponentDigits) return false;
  int magnitude = 0;
  for (; p < end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit >= 10) return false;
    magnitude = magnitude * 10 + static_cast<int>(digit);
  }
  exponent = negative ? -magnitude : magnitude;
  return true;
}
