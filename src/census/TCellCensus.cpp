#include "TCellCensus.h"

#include "TTokenCensus.h"

TCellCensus::TCellCensus(const TCellRule& rule) : MbrRule(rule) {}

TCellCensus::~TCellCensus() = default;

void TCellCensus::AddToken(const char* text, std::size_t length, TCellPlace place) {
  if (!MbrTokens) MbrTokens = std::make_unique<TTokenCensus>(MbrValues, MbrRule);
  MbrTokens->Add(text, length, place);
}

void TCellCensus::Finish(bool shareWork) {
  if (MbrTokens) {
    MbrTokens->Finish();
    MbrTokens.reset();
  }
  MbrValues.Sort(shareWork);
}
