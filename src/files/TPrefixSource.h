#pragma once

#include <string>

#include "TByteSource.h"

// Bytes already taken from a source, handed out again before the rest of it: the
// way to look at the start of a pipe and still read all of it.
class TPrefixSource : public TByteSource {
 public:
  // `rest` must outlive this source.
  TPrefixSource(std::string prefix, TByteSource& rest) : MbrPrefix(std::move(prefix)), MbrRest(rest) {}

  std::size_t Read(char* into, std::size_t room) override;

 private:
  std::string MbrPrefix;
  std::size_t MbrGiven = 0;
  TByteSource& MbrRest;
};
