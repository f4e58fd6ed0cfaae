#pragma once

#include "TLexicalRules.h"

class TDescriptorSource;
struct TGridFault;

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

  // Sets the line of a fault met at its offset in the input of a regular file: the
  // line of that byte, or for an early end the last line that holds more than
  // white space.
  static void PlaceFault(const TDescriptorSource& file, TGridFault& fault);
};
