#pragma once

#include "TCellRule.h"

// The cell rule of gridcensus: every form the strict rule reads, and "nan",
// "inf" and "infinity", signed, in any letter case (TGridDialect::ParseCell).
class TLenientCellRule : public TCellRule {
 public:
  double Parse(const char* text, std::size_t length, TCellPlace place) const override;

  static const TLenientCellRule& Rule();
};
