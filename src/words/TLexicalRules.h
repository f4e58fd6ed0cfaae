#pragma once

#include <cstddef>

// The lexical rules of a grid's text, shared by every reader of it: the header
// scanners, the cell scanner, the chunk buffer, the number text and the machine
// words.
//
// - White space is the space and the control bytes '\t' to '\r' (tab, LF, VT,
//   FF, CR), as C's isspace in the "C" locale; a token is a run of other bytes.
// - CR, LF and CRLF each end a line.
// - A number may start with one sign, '+' or '-'; its digits are '0' to '9'.
// - Keys and the words of special values compare without regard to ASCII letter
//   case.
struct TLexicalRules {
  static constexpr char kLineFeed = '\n';
  static constexpr char kCarriageReturn = '\r';

  static constexpr bool IsLineEnd(int c) { return c == kLineFeed || c == kCarriageReturn; }
  // White space within a line: ' ', '\t', '\v' and '\f'.
  static constexpr bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
  // The bytes '\t' to '\r' are those whose distance above '\t' is at most '\r' - '\t'.
  static constexpr bool IsSpace(int c) {
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= static_cast<unsigned char>('\r' - '\t');
  }

  static constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }
  static constexpr bool IsSign(int c) { return c == '+' || c == '-'; }
  static constexpr bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

  // Passes over one sign at `p` (before `end`) and tells whether it was '-'.
  static constexpr bool ReadSign(const char*& p, const char* end) {
    const bool negative = p < end && *p == '-';
    if (p < end && IsSign(*p)) ++p;
    return negative;
  }

  // Whether the text is the lower-case `word`, in any letter case.
  static constexpr bool SameWord(const char* text, std::size_t length, const char* word) {
    std::size_t i = 0;
    for (; i < length && word[i] != '\0'; ++i)
      if (Lower(text[i]) != word[i]) return false;
    return i == length && word[i] == '\0';
  }
};

static_assert(TLexicalRules::IsSpace(' ') && TLexicalRules::IsSpace('\t') && TLexicalRules::IsSpace('\r') &&
                  !TLexicalRules::IsSpace('\b') && !TLexicalRules::IsSpace(0x0e) && !TLexicalRules::IsSpace(0xa0 - 256),
              "white space is ' ' and '\\t' to '\\r'");
