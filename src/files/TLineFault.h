#pragma once

#include <string>

// A fault in a grid's text found on a known line (from 1): what was found, for
// example "\"NROWS2\" is not a header key or a number". The reader that catches it
// puts the name and line in front, in its own form.
class TLineFault {
 public:
  TLineFault(long long line, std::string what) : MbrLine(line), MbrWhat(std::move(what)) {}

  long long Line() const { return MbrLine; }
  const std::string& What() const { return MbrWhat; }

 private:
  long long MbrLine;
  std::string MbrWhat;
};
