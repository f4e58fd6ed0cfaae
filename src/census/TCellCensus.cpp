#include "TCellCensus.h"

TCellCensus::TCellCensus(const TCellRule& rule) : MbrRule(rule) {}

TCellCensus::~TCellCensus() = default;

TTokenCensus* TCellCensus::MakeTokens() {
  MbrTokens = std::make_unique<TTokenCensus>(MbrValues, MbrRule);
  return MbrTokens.get();
}

void TCellCensus::Finish(bool shareWork) {
  MbrValueDecimals.Finish(MbrValues);
  if (MbrTokens) {
    MbrTokens->Finish();
    MbrTokens.reset();
  }
  MbrValues.Sort(shareWork);
}
