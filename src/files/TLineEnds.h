#pragma once

#include "TLexicalRules.h"

class TDescriptorSource;

// Where lines end in a grid's text: CR, LF and CRLF each end a line, for
// comments, keys and the line numbers of messages alike.
class TLineEnds {
 public:
  static constexpr char kLineFeed = TLexicalRules::kLineFeed;
  static constexpr char kCarriageReturn = TLexicalRules::kCarriageReturn;
  // Stands for the byte before the first one: none, so no CR.
  static constexpr char kNoByte = '\0';

  // The line ends in [p, end): every CR, and every LF that does not follow a CR.
  // `before` is the byte before p.
  static long long Count(const char* p, const char* end, char before);

  // The line, from 1, of the byte at `offset` in the input of a regular file,
  // counted by reading the bytes before it again.
  static long long LineAt(const TDescriptorSource& file, long long offset);
  // The line of the last byte before `offset` that is not white space, or 1.
  static long long LastTextLineBefore(const TDescriptorSource& file, long long offset);
};
