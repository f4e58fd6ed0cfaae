#include "TLenientCellRule.h"

#include "TGridDialect.h"

double TLenientCellRule::Parse(const char* text, std::size_t length, TCellPlace place) const {
  return TGridDialect::ParseCell(text, length, place);
}

const TLenientCellRule& TLenientCellRule::Rule() {
  static const TLenientCellRule rule;
  return rule;
}
