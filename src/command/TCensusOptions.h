#pragma once

#include <string>
#include <vector>

#include "TCensusPrinter.h"

// The command line of gridcensus, read with the C library's getopt_long: options
// anywhere among the files, long options abbreviated as long as they stay
// unambiguous, "--" before files that start with a dash. Reading it allocates
// only what the options and file names take, so a failure to allocate is thrown
// where the command reports it.
struct TCensusOptions {
  enum class TAction { Count, Help, Version, Misuse };

  // Reads the arguments (argv[0] is the program). The action says what to do;
  // for Misuse, `misuse` says what is wrong with them.
  static TCensusOptions Read(int argc, const char* const* argv);

  // The text of --help.
  static std::string Help();

  TAction action = TAction::Count;
  std::string misuse;
  std::vector<std::string> files;
  bool skipNoData = false;
  bool strict = false;
  // The threads that read, count and write, the caller's among them.
  unsigned threads = 1;
  TCensusPrinter::TLayout layout;
};
