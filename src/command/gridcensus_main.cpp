#include <unistd.h>

#include <iostream>

#include "TCensusCommand.h"

// The standard streams stay synchronised with C's, as in gridtally: making them
// unsynchronised would build new buffers before any failure could be reported.
int main(int argc, char** argv) {
  return TCensusCommand::Run(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1, isatty(STDIN_FILENO) == 1);
}
