#pragma once

#include <iosfwd>
#include <string_view>

// How the commands report a failure: one line on standard error. Nothing is
// copied on the way, so that a report of exhausted memory needs no memory.
class TFailureReport {
 public:
  // Writes the texts one after the other as one line: line breaks become blanks.
  static void Line(std::ostream& err, std::string_view first, std::string_view second = {},
                   std::string_view third = {});

  // Reports the exception being handled by `program`: a thrown text as it stands
  // (after "PROGRAM: " when `named`), exhausted memory as "Out of memory in
  // PROGRAM", another standard exception as its text and " in PROGRAM", and
  // anything else as "Unknown failure in PROGRAM".
  static void Current(std::ostream& err, std::string_view program, bool named = false);
};
