#include "TCellCensus.h"

TCellCensus::TCellCensus(const TCellRule& rule) : MbrRule(rule) {}

TCellCensus::~TCellCensus() = default;

TTokenCensus* TCellCensus::MakeTokens() {
  MbrTokens = std::make_unique<TTokenCensus>(MbrValues, MbrDecimals, MbrRule);
  return MbrTokens.get();
}

void TCellCensus::Finish(unsigned threads, const TTaskGroup::TStep& step) {
  if (!MbrValues.Counting()) return;
  MbrDecimals.Finish(MbrValues);
  if (MbrTokens) {
    MbrTokens->Finish();
    MbrTokens.reset();
  }
  MbrValues.Sort(threads, step);
}
