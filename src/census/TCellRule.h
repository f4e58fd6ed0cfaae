#pragma once

#include <cstddef>

#include "TCellPlace.h"

// Which cell tokens are numbers, and which numbers: the census reads a token
// through its rule the first time it meets the token's text, and the rule throws
// the reader's message for a token that is not a cell value.
//
// Tokens that TPlainDecimal::Read accepts are counted by their digits
// without a look at the rule (TDecimalCensus). So every rule must accept every
// such plain decimal, with the value TPlainDecimal::Value gives it:
// that is the value and the acceptance of the strict rule, TDecimalParser's
// Parse, on those texts (TPlainDecimal.h states and the tests check it).
// Likewise every rule must accept every text that ParseDecimal reads, with its
// value: the census reads a token that it counts by value with ParseDecimal
// first, and asks the rule only when that fails.
class TCellRule {
 public:
  virtual ~TCellRule() = default;

  // The value of the token at `place`, or a throw naming it.
  virtual double Parse(const char* text, std::size_t length, TCellPlace place) const = 0;

  // The rule of the ESRI ASCII grid reader: a token must be wholly one decimal
  // number (TGridScanner::ParseCell).
  static const TCellRule& Strict();
};
