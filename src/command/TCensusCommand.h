#pragma once

#include <iosfwd>

// The gridcensus command: counts the cells of each distinct value of one or more
// ESRI ASCII grids as other programs write them (TInputCensus), all files together
// as one grid of tiles, and writes the values in ascending order
// (TCensusPrinter). With no option its lines are those gridtally writes for the
// same cells; NaN cells follow on one line "nan N".
class TCensusCommand {
 public:
  static constexpr int kSuccess = 0;
  static constexpr int kFailure = 1;
  static constexpr int kUsageError = 2;

  // Runs the command with the program's arguments; "-" or no FILE reads standard
  // input. Results go to `out` only after every input has been read and checked;
  // every failure is one line on `err`. Returns the exit status: 0, 1 after a
  // reported failure, 2 for wrong usage. Help and version go to `out` with status
  // 0. With `showProgress` (for a terminal), a reading that takes more than a
  // second gets gridtally's progress line on `err`, over all the inputs. With
  // `terminalInput` (standard input is a terminal), naming no FILE is wrong
  // usage; "-" still reads the terminal.
  static int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool showProgress = false,
                 bool terminalInput = false);
};
