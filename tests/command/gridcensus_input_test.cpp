/*
 * Checks how the census command reads its inputs. Through the shell, inside a temporary directory,
 * it checks that standard input is read from the descriptor it was given, never from a file named
 * "-", and from wherever that descriptor's offset stands. In process it checks that faulty headers
 * stop with status 1 and a message naming the file and line, and that NaN and infinity words are
 * counted as cells.
 */
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "TCensusCommand.h"
#include "TestSupport.h"

// How gridcensus reads its inputs: every input read through the one opening it
// was given, and the header variants read without taking a cell for a key or a
// key's value.
namespace {
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome Census(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"gridcensus"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int status = TCensusCommand::Run(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

// Runs the built program through the shell in `dir`, for standard input.
Outcome Shell(const std::string& command, const TempDir& dir) {
  const std::string out = dir.Path("out"), err = dir.Path("err");
  // cd into dir so that relative names such as grid.asc and the decoy "-" resolve there.
  const int raw = std::system(("cd " + dir.Path("") + " && " + command + " >" + out + " 2>" + err).c_str());
  return {WEXITSTATUS(raw), ReadFile(out), ReadFile(err)};
}

const char* const kCanonical = "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n1 2\n2 3\n";

TEST(GridcensusInput, StandardInputFromAFileIsReadThroughItsDescriptorNeverByTheNameDash) {
  TempDir dir;
  dir.Write("grid.asc", kCanonical);
  dir.Write("variant.asc", "NCOLS 2\nNROWS 2\nCELLSIZE 1\n1 2\n2 3\n");
  // A decoy named "-" in the working directory, which must never be read.
  dir.Write("-", "ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n777\n");
  const std::string census = GRIDCENSUS_EXE;
  for (const std::string& command : {census + " < grid.asc", census + " - < grid.asc", census + " --strict < grid.asc",
                                     census + " < variant.asc", census + " -n - < variant.asc"}) {
    SCOPED_TRACE(command);
    const Outcome o = Shell(command, dir);
    EXPECT_EQ(o.status, 0);
    // Cells 1, 2, 2, 3 give these counts whatever header form the input uses.
    EXPECT_EQ(o.out, "1 1\n2 2\n3 1\n");
    EXPECT_EQ(o.err, "");
  }
  // Standard input that starts further into a file is read from there on.
  dir.Write("after-a-line.asc", std::string("skipped line\n") + kCanonical);
  // read consumes the first line from the shared descriptor, so the program must start after it,
  // not at the start of the file.
  const Outcome o = Shell("(read -r line; " + census + ") < after-a-line.asc", dir);
  EXPECT_EQ(o.out, "1 1\n2 2\n3 1\n");
  EXPECT_EQ(o.err, "");
}

TEST(GridcensusInput, HeaderFaultsThatOnceGaveAWrongCensusAreRefusedAtTheirLine) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;  // after "gridcensus: FILE:"
  };
  // Each text would be misread if a cell or a header value were taken for something else: a word
  // as the first cell, a key with its value missing, a zero or negative cell size, lone CR line
  // ends counted as lines, half of a byte-order mark, and a grid with no cells but rows past
  // 65536.
  const Case cases[] = {
      {"a first cell that is a word", "ncols 2\nnrows 2\ncellsize 1\nnodata -9999\nnull 5\n7 8\n1 2\n",
       "5: cell value \"null\" at row 1, column 1 is not a number"},
      {"a key without its value", "ncols 3\nnrows 1\ncellsize 1\nnodata_value\n1 2 3 4\n", "4: nodata_value has no value"},
      {"a cell size of 0", "ncols 1\nnrows 1\ncellsize 0\n5\n", "3: cellsize \"0\" is not a positive number"},
      {"a negative dx", "ncols 1\nnrows 1\ndx -1\ndy 1\n5\n", "3: dx \"-1\" is not a positive number"},
      {"lone CR line ends", "# a comment\rncols 2\rUNITS m\rnrows 1\rcellsize 1\r1 x\r",
       "6: cell value \"x\" at row 1, column 2 is not a number"},
      {"a partial byte-order mark", "\xef\xbbncols 1\nnrows 1\ncellsize 1\n5\n",
       "1: \"\\xef\\xbbncols\" is not a header key or a number"},
      {"a grid without cells too tall", "ncols 0\nnrows 2147483647\ncellsize 1\n",
       "2: nrows 2147483647 is too large for a grid without cells (at most 65536)"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.Write("grid.asc", c.text);
    const Outcome o = Census({file});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "gridcensus: " + file + ":" + c.message + "\n");
  }
}

TEST(GridcensusInput, NanAndInfinityWordsStartTheCellsAndAreCounted) {
  TempDir dir;
  const std::string file = dir.Write("grid.asc", "ncols 2\nnrows 2\ncellsize 1\nNaN inf\n-Infinity 4\n");
  const Outcome o = Census({file});
  EXPECT_EQ(o.status, 0);
  // The words are case-insensitive, and nan sorts after inf.
  EXPECT_EQ(o.out, "-inf 1\n4 1\ninf 1\nnan 1\n");
}
}  // namespace
