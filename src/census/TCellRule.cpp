/*
 * Supplies the strict rule as one function-local static that hands each token to
 * TGridScanner::ParseCell.
 */
#include "TCellRule.h"

#include "TGridScanner.h"

namespace {
class TStrictCellRule : public TCellRule {
 public:
  double Parse(const char* text, std::size_t length, TCellPlace place) const override {
    return TGridScanner::ParseCell(text, length, place);
  }
};
}  // namespace

const TCellRule& TCellRule::Strict() {
  static const TStrictCellRule rule;
  return rule;
}
