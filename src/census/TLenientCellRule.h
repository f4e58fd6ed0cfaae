#pragma once

#include "TCellRule.h"
#include "TGridDialect.h"

// The cell rule of gridcensus: every form the strict rule reads, and "nan",
// "inf" and "infinity", signed, in any letter case (TGridDialect::ParseCell);
// in a grid whose no-data value is "null", that word too, as NaN
// (TGridDialect::ParseCellOrNull).
class TLenientCellRule : public TCellRule {
 public:
  double Parse(const char* text, std::size_t length, TCellPlace place) const override;

  // The rule of a grid whose no-data value is the word "null" or of any other.
  static const TLenientCellRule& Rule(bool nullCells = false);

 private:
  explicit TLenientCellRule(TGridDialect::TCellParse parse) : MbrParse(parse) {}

  TGridDialect::TCellParse MbrParse;
};
