#include <unistd.h>

#include <iostream>

#include "TValueCountCommand.h"

// The standard streams stay synchronised with C's: the results go out in large
// blocks, so unsynchronised streams would gain nothing, and making them so builds
// new buffers, an allocation that could fail before any failure is reported.
int main(int argc, char** argv) {
  return TValueCountCommand::Run(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
