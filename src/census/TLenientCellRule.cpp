/*
 * Forwards parsing to the dialect routine fixed at construction; Rule hands out one shared
 * instance for each kind of grid.
 */
#include "TLenientCellRule.h"

double TLenientCellRule::Parse(const char* text, std::size_t length, TCellPlace place) const {
  return MbrParse(text, length, place);
}

const TLenientCellRule& TLenientCellRule::Rule(bool nullCells) {
  static const TLenientCellRule rule(TGridDialect::ParseCell);
  static const TLenientCellRule nullRule(TGridDialect::ParseCellOrNull);
  return nullCells ? nullRule : rule;
}
