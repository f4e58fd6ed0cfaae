/*
 * Runs the census command on grids it writes into a temporary directory and compares the exit
 * status, standard output and standard error byte for byte. It runs the command in three ways: in
 * process through TCensusCommand::Run with string streams, as the built program through the shell,
 * or with a pseudo-terminal as standard input. Where the formats should agree, the reference bytes
 * come from TValueCountCommand::Run on the same file. The cases cover options, tiles, piped and
 * compressed standard input, one-line fault messages, thread counts, refusing a terminal, and
 * areas that overflow a double.
 */
#include "TCensusCommand.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GridTallyVersion.h"
#include "TValueCountCommand.h"
#include "TestSupport.h"

namespace {
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The pointers in argv point into the by-value args, which is not changed while Run uses them; the
// first entry is the program name, so the parsed options start at argv[1].
Outcome Census(std::vector<std::string> args) {
  std::vector<const char*> argv = {"gridcensus"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int status = TCensusCommand::Run(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

// Runs the tally command on one file with the same capture; its output is the expected output
// where the census must match it.
Outcome Tally(const std::string& file) {
  const char* argv[] = {"gridtally", file.c_str()};
  std::ostringstream out, err;
  const int status = TValueCountCommand::Run(2, argv, out, err);
  return {status, out.str(), err.str()};
}

// Runs the built program through the shell, for standard input.
Outcome Shell(const std::string& command, const TempDir& dir) {
  const std::string out = dir.Path("out"), err = dir.Path("err");
  // std::system cannot capture the streams, so both are redirected into files in dir and read
  // back; WEXITSTATUS takes the exit code out of the raw wait status.
  const int raw = std::system((command + " >" + out + " 2>" + err).c_str());
  return {WEXITSTATUS(raw), ReadFile(out), ReadFile(err)};
}

// Runs the built program with a pseudo-terminal as standard input, typing `typed`
// into it, standard output and error into files of `dir`. A program still
// waiting after the deadline is stopped and reported with status -1. Returns
// false when no pseudo-terminal can be had.
bool RunOnTerminal(const std::vector<std::string>& args, const std::string& typed, const TempDir& dir,
                   Outcome& outcome) {
  // O_NOCTTY keeps the master from becoming this process's controlling terminal.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0) return false;
  // The slave's name is asked for only after grantpt and unlockpt both succeed, and any failure
  // leaves name null.
  const char* name = ::grantpt(terminal) == 0 && ::unlockpt(terminal) == 0 ? ::ptsname(terminal) : nullptr;
  const int input = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY) : -1;
  // The isatty check confirms that the child will really see a terminal; both descriptors are
  // closed before returning false, so none is left open.
  if (input < 0 || ::isatty(input) != 1) {
    if (input >= 0) ::close(input);
    ::close(terminal);
    return false;
  }
  const std::string outPath = dir.Path("tty-out"), errPath = dir.Path("tty-err");
  // execv takes a null-terminated array of char*, hence the const_casts and the nullptr pushed
  // last.
  std::vector<char*> argv = {const_cast<char*>(GRIDCENSUS_EXE)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // In the child, the slave becomes standard input and the two files become standard output and
  // error before execv; _exit(127) is reached only if execv fails, and it skips the parent's
  // destructors.
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(input, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(input);
  ::close(out);
  ::close(err);
  // The typed bytes go in through the master, so the terminal treats them as keyboard input, and a
  // Control-D at the start of a line ends the child's read.
  if (!typed.empty()) {
    EXPECT_EQ(::write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  }
  int raw = 0;
  // Polls with WNOHANG every 20 ms instead of waiting, so a child blocked on the terminal cannot
  // hang the run for more than 10 s.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  pid_t ended = 0;
  while ((ended = ::waitpid(child, &raw, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // ended is still 0 after the deadline, so the child is killed and reaped, which leaves no
  // zombie.
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &raw, 0);
  }
  ::close(terminal);
  // -1 covers a timeout as well as any ending by a signal; otherwise the child's exit code is
  // used.
  outcome = {ended == child && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(outPath), ReadFile(errPath)};
  return true;
}

// Has all six canonical header keys; the cells hold the no-data value, a -0, and two values that
// differ only in the seventh decimal.
const char* const kCanonical =
    "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 2\nNODATA_value -9999\n5 0 -9999\n-0 1.0000001 1.0000002\n";

TEST(GridcensusCommand, WritesGridtallysBytesForWhatGridtallyReads) {
  TempDir dir;
  std::string big = "ncols 700\nnrows 600\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
  // i * 7919 % 100003 spreads 420000 cells over at most 100003 distinct integers, for example 7919
  // at i = 1; every 700th cell ends its row with a newline.
  for (long long i = 0; i < 700 * 600; ++i) big += std::to_string(i * 7919 % 100003) + (i % 700 == 699 ? "\n" : " ");
  for (const std::string& file : {dir.Write("small.asc", kCanonical), dir.Write("big.asc", big),
                                  std::string(GRIDTALLY_SOURCE_DIR) + "/tests/data/landlab-synthetic_landscape.asc"}) {
    SCOPED_TRACE(file);
    const Outcome tally = Tally(file);
    // ASSERT because a failed tally run would give no reference to compare with.
    ASSERT_EQ(tally.status, 0);
    const Outcome census = Census({file});
    EXPECT_EQ(census.status, 0);
    EXPECT_EQ(census.out, tally.out);
    EXPECT_EQ(census.err, "");
  }
}

TEST(GridcensusCommand, OptionsShapeTheLines) {
  TempDir dir;
  // dx 2 by dy 3: a cell covers 6; 8 cells, 2 of them the no-data value, one NaN.
  const std::string grid =
      dir.Write("g.asc", "NCOLS 4\nNROWS 2\nDX 2\nDY 3\nNODATA -1\n-1 0.1 1234567.5 nan\n-1 0.1 -inf 7\n");
  struct Case {
    std::vector<std::string> options;
    const char* out;
  };
  // Without -n, -p divides by 8 cells, so one cell gives 12.5; with -n the two -1 cells are left
  // out, so 1/6 gives 16.6667 and 2/6 gives 33.3333; -a writes count * 6. By default 1234567.5
  // shows as 1.23457e+06, --digits 1 gives 1e+06, and --digits 9 or --exact give it whole. -inf
  // sorts first and nan last, and JSON quotes both.
  const Case cases[] = {
      {{}, "-inf 1\n-1 2\n0.1 2\n7 1\n1.23457e+06 1\nnan 1\n"},
      {{"-n"}, "-inf 1\n0.1 2\n7 1\n1.23457e+06 1\nnan 1\n"},
      {{"-p", "-a"}, "-inf 1 12.5 6\n-1 2 25 12\n0.1 2 25 12\n7 1 12.5 6\n1.23457e+06 1 12.5 6\nnan 1 12.5 6\n"},
      {{"-n", "-p"}, "-inf 1 16.6667\n0.1 2 33.3333\n7 1 16.6667\n1.23457e+06 1 16.6667\nnan 1 16.6667\n"},
      {{"--digits", "9"}, "-inf 1\n-1 2\n0.1 2\n7 1\n1234567.5 1\nnan 1\n"},
      {{"--digits", "1"}, "-inf 1\n-1 2\n0.1 2\n7 1\n1e+06 1\nnan 1\n"},
      {{"--exact"}, "-inf 1\n-1 2\n0.1 2\n7 1\n1234567.5 1\nnan 1\n"},
      {{"--format", "csv", "-n", "-a"}, "value,count,area\n-inf,1,6\n0.1,2,12\n7,1,6\n1.23457e+06,1,6\nnan,1,6\n"},
      {{"--format", "json", "-p"},
       "[\n{\"value\": \"-inf\", \"count\": 1, \"percent\": 12.5},\n{\"value\": -1, \"count\": 2, \"percent\": 25},\n"
       "{\"value\": 0.1, \"count\": 2, \"percent\": 25},\n{\"value\": 7, \"count\": 1, \"percent\": 12.5},\n"
       "{\"value\": 1.23457e+06, \"count\": 1, \"percent\": 12.5},\n{\"value\": \"nan\", \"count\": 1, \"percent\": "
       "12.5}\n]\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(grid);
    SCOPED_TRACE(args.front());
    const Outcome o = Census(args);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, "");
  }
  // A grid of no cells gives an empty JSON array.
  EXPECT_EQ(Census({"--format", "json", dir.Write("empty.asc", "ncols 0\nnrows 0\ncellsize 1\n")}).out, "[]\n");
}

TEST(GridcensusCommand, SharesWithoutNoDataReadStandardInputOnce) {
  // The shares of -n -p need the count of the no-data cells before the first
  // line; the input is read once all the same, so a pipe gives what the file gives.
  TempDir dir;
  // Four cells with one of them no-data, so -n -p divides by 3: 1/3 is 33.3333 and 2/3 is 66.6667.
  const std::string grid = dir.Write("g.asc", "ncols 2\nnrows 2\ncellsize 1\nNODATA_value -9999\n1 -9999\n2 2\n");
  const std::string expected = "1 1 33.3333\n2 2 66.6667\n";
  EXPECT_EQ(Census({"-n", "-p", grid}).out, expected);
  const Outcome o = Shell(std::string("cat ") + grid + " | " + GRIDCENSUS_EXE + " -n -p", dir);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, expected);
  EXPECT_EQ(o.err, "");
}

TEST(GridcensusCommand, CountsSeveralFilesAsOneGridOfTiles) {
  TempDir dir;
  // The first tile's first zero in column order is -0, and it names the pair.
  const std::string west = dir.Write("west.asc", "ncols 2\nnrows 2\ncellsize 1\nnodata_value 5\n5 0\n-0 nan\n");
  // east's no-data value is 0 and its cells are 0 and 5, each covering 2 * 2 = 4.
  const std::string east = dir.Write("east.asc.gz", "");
  ASSERT_EQ(
      std::system(("printf 'ncols 1\\nnrows 2\\ncellsize 2\\nnodata_value 0\\n0\\n5\\n' | gzip -c > " + east).c_str()),
      0);
  Outcome o = Census({west, east});
  EXPECT_EQ(o.out, "-0 3\n5 2\nnan 1\n");
  // With east first, its 0 comes first and names the zeros; the zero area is 1 + 1 + 4 = 6 and the
  // area of 5 is 1 + 4 = 5.
  o = Census({"-a", east, west});
  EXPECT_EQ(o.out, "0 3 6\n5 2 5\nnan 1 1\n");
  // Each tile leaves out its own no-data value.
  o = Census({"-n", "-p", "-a", west, east});
  // Left are west's 0, -0 and nan and east's 5, so 4 cells: the zeros make 2/4 = 50 percent, and 5
  // makes 25 percent with area 4.
  EXPECT_EQ(o.out, "-0 2 50 2\n5 1 25 4\nnan 1 25 1\n");
}

TEST(GridcensusCommand, NullCellsOfANullNoDataValueAreNaN) {
  TempDir dir;
  const std::string grid =
      dir.Write("null.asc", "ncols 3\nnrows 2\ncellsize 1\nNODATA_value null\nnull 2 NULL\n2 nan -1\n");
  // Both null spellings become NaN, so with the literal nan the NaN count is 3.
  EXPECT_EQ(Census({grid}).out, "-1 1\n2 2\nnan 3\n");
  // With -n every NaN is left out, the literal nan as well as the two nulls, since the no-data
  // value is itself NaN.
  EXPECT_EQ(Census({"-n", grid}).out, "-1 1\n2 2\n");
  const Outcome o = Shell(std::string("gzip -c ") + grid + " | " + GRIDCENSUS_EXE + " -n", dir);
  EXPECT_EQ(o.out, "-1 1\n2 2\n");
  EXPECT_EQ(o.err, "");
}

TEST(GridcensusCommand, EachFaultIsOneLineNamingTheFileAndLine) {
  TempDir dir;
  const std::string missing = dir.Path("missing.asc");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string valley = dir.Write("valley.asc", "ncols 60\nNROWS2\n");
  const std::string comma = dir.Write("comma.asc", "ncols 2\nnrows 2\ncellsize 1\n1 2\n\n3 1,5\n");
  // 1e999 is past the largest double and is refused, not read as infinity.
  const std::string overflow = dir.Write("overflow.asc", "ncols 2\nnrows 1\ncellsize 1\n1e999 2\n");
  const std::string few = dir.Write("few.asc", "ncols 2\nnrows 2\ncellsize 1\n1 2\n3\n\n");
  const std::string badFirst = dir.Write("first.asc", "ncols 2\nnrows 1\ncellsize 1\n\n1e999 1\n");
  // Its uppercase NCOLS and missing xllcorner are accepted without --strict but refused with it.
  const std::string variant = dir.Write("variant.asc", "NCOLS 1\nnrows 1\ncellsize 1\n1\n");
  const std::string canonical = dir.Write("canonical.asc", kCanonical);
  // Without --strict, messages carry the program, file and line; a strict fault with a single
  // input has no prefix. The usage cases return 2: "-" twice even across "--", --digits or
  // --threads out of range or malformed, -j with no value, an unknown format, --exact with
  // --digits, and an unknown option.
  const Case cases[] = {
      {{valley}, 1, "gridcensus: " + valley + ":2: \"NROWS2\" is not a header key or a number\n"},
      {{comma}, 1, "gridcensus: " + comma + ":6: cell value \"1,5\" at row 2, column 2 is not a number\n"},
      {{overflow}, 1, "gridcensus: " + overflow + ":4: cell value \"1e999\" at row 1, column 1 is not a number\n"},
      {{badFirst}, 1, "gridcensus: " + badFirst + ":5: cell value \"1e999\" at row 1, column 1 is not a number\n"},
      {{few}, 1, "gridcensus: " + few + ":5: the grid ends after 3 of its 4 cells\n"},
      {{few, missing}, 1, "gridcensus: " + few + ":5: the grid ends after 3 of its 4 cells\n"},
      {{missing}, 1, "gridcensus: Unable to open file " + missing + "\n"},
      {{"--strict", variant}, 1, "File format error: expected to find ncols tag\n"},
      {{"--strict", few}, 1, "File format error: expected to find xllcorner tag\n"},
      // Among several inputs, gridtally's messages say which one failed.
      {{"--strict", canonical, variant},
       1,
       "gridcensus: " + variant + ": File format error: expected to find ncols tag\n"},
      {{"--strict", canonical, missing}, 1, "gridcensus: " + missing + ": Unable to open file " + missing + "\n"},
      {{canonical, "-", "--", "-"},
       2,
       "Usage: gridcensus [OPTION]... [FILE]... (standard input \"-\" is named more than once)\n"},
      {{"--digits", "0", variant},
       2,
       "Usage: gridcensus [OPTION]... [FILE]... (--digits: \"0\" is not a whole number from 1 to 17)\n"},
      {{"-j", "0", variant},
       2,
       "Usage: gridcensus [OPTION]... [FILE]... (--threads: \"0\" is not a whole number from 1 to 1024)\n"},
      {{"--threads", "1025", variant}, 2, ""},
      {{"--threads=2x", variant}, 2, ""},
      {{"-j-1", variant}, 2, ""},
      {{variant, "-j"}, 2, ""},
      {{"--format", "xml", variant}, 2, ""},
      {{"--exact", "--digits", "3", variant}, 2, ""},
      {{"--no-such-option"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Outcome o = Census(c.args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, "");
    if (c.err.empty()) {
      // rfind at 0 checks the usage prefix, and the single newline at the very end checks that the
      // message is one line.
      EXPECT_EQ(o.err.rfind("Usage: gridcensus [OPTION]... [FILE]...", 0), 0u) << o.err;
      EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    } else {
      EXPECT_EQ(o.err, c.err);
    }
  }
}

TEST(GridcensusCommand, EveryThreadCountWritesTheSameBytes) {
  // A grid of 8 MB of cells and more is read in parts, one a thread; its many
  // distinct values are written by the threads in turn. A bad cell late in the
  // file fails the last part alone; with one early as well, every part fails,
  // and the first in the file is the one reported.
  TempDir dir;
  const long ncols = 1000;
  // 1000 * 1300 = 1.3 million cells, with values up to 1000002 and a one-digit fraction, so there
  // are very many distinct values.
  const long nrows = 1300;
  std::string cells;
  for (long i = 0; i < ncols * nrows; ++i)
    cells += std::to_string(i * 7919 % 1000003) + "." + std::to_string(i % 7) + (i % ncols == ncols - 1 ? "\n" : " ");
  const std::string header = "ncols " + std::to_string(ncols) + "\nnrows " + std::to_string(nrows) +
                             "\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
  // More than 9 MiB of cell text, so the file is read in several parts.
  ASSERT_GT(cells.size(), std::size_t{9} << 20);
  std::string late = cells;
  // The byte 100 from the end is in the last row, so only the last part holds the bad cell.
  late.replace(late.size() - 100, 1, "x");
  std::string early = late;
  // Byte 1000 is in the first row, so the earliest fault in the file must be the one reported
  // whatever the thread count.
  early.replace(1000, 1, "x");
  for (const std::string& grid : {dir.Write("good.asc", header + cells), dir.Write("late.asc", header + late),
                                  dir.Write("early.asc", header + early)}) {
    SCOPED_TRACE(grid);
    const Outcome one = Census({"-j", "1", grid});
    // Only good.asc succeeds; for the others, two and eight threads must give the one-thread
    // status, output and error exactly.
    EXPECT_EQ(one.status, grid == dir.Path("good.asc") ? 0 : 1) << one.err;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-j", "2", grid}, std::vector<std::string>{grid, "--threads", "8"}}) {
      SCOPED_TRACE(args[1]);
      const Outcome many = Census(args);
      EXPECT_EQ(many.status, one.status);
      EXPECT_EQ(many.out, one.out);
      EXPECT_EQ(many.err, one.err);
    }
  }
}

TEST(GridcensusCommand, HelpAndVersionGoToStandardOutput) {
  Outcome o = Census({"--help"});
  EXPECT_EQ(o.status, 0);
  // Help is only searched for --skip-nodata; -V must print exactly the name and version.
  EXPECT_NE(o.out.find("--skip-nodata"), std::string::npos);
  EXPECT_EQ(o.err, "");
  o = Census({"-V"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, std::string("gridcensus ") + GRIDTALLY_VERSION + "\n");
}

TEST(GridcensusCommand, ReadsStandardInputPlainOrCompressed) {
  TempDir dir;
  const std::string grid = dir.Write("g.asc", kCanonical);
  const std::string expected = Tally(grid).out + "";
  const std::string exe = GRIDCENSUS_EXE;
  // Redirected, piped as "-", piped compressed with no name, and compressed with --strict, so a
  // compressed stream is read in strict mode as well.
  for (const std::string& command : {exe + " < " + grid, "cat " + grid + " | " + exe + " -",
                                     "gzip -c " + grid + " | " + exe, "gzip -c " + grid + " | " + exe + " --strict"}) {
    SCOPED_TRACE(command);
    const Outcome o = Shell(command, dir);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, expected);
    EXPECT_EQ(o.err, "");
  }
  // Long enough for the lines to be written on several threads, as gridtally writes
  // them: more distinct texts and values than the census's tables hold.
  std::string big = "ncols 700\nnrows 600\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
  for (long long i = 0; i < 700 * 600; ++i)
    big += std::to_string(i * 7919 % 300007) + "e-3" + (i % 700 == 699 ? "\n" : " ");
  const std::string bigFile = dir.Write("big.asc", big);
  const std::string bigExpected = Tally(bigFile).out;
  for (const std::string& command : {"cat " + bigFile + " | " + exe, "gzip -c " + bigFile + " | " + exe}) {
    SCOPED_TRACE(command);
    const Outcome o = Shell(command, dir);
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(o.out == bigExpected) << o.out.substr(0, 200);
  }
  const Outcome o = Shell("printf 'ncols 1\\nnrows 1\\ncellsize 1\\n1x\\n' | " + exe, dir);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "gridcensus: standard input:4: cell value \"1x\" at row 1, column 1 is not a number\n");
  // The canonical file is read first and the piped variant second, so the strict fault names
  // standard input.
  const Outcome strict = Shell(
      "cat " + dir.Write("v.asc", "NCOLS 1\nnrows 1\ncellsize 1\n1\n") + " | " + exe + " --strict " + grid + " -", dir);
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.err, "gridcensus: standard input: File format error: expected to find ncols tag\n");
}

TEST(GridcensusCommand, NoFileAtATerminalIsWrongUsage) {
  // Grids are not typed in: with no FILE, a terminal on standard input is refused
  // at once, where the program would wait on it in silence. "-" still reads it, and
  // a FILE is read as ever.
  const std::string refused =
      "Usage: gridcensus [OPTION]... [FILE]... (no FILE, and standard input is a terminal: name a FILE, or - to "
      "read the terminal)\n";
  const char* argv[] = {"gridcensus", "-p"};
  std::ostringstream out, err;
  // Refused at once with status 2, nothing on standard output, and the one usage line.
  EXPECT_EQ(TCensusCommand::Run(2, argv, out, err, false, true), 2);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), refused);

  TempDir dir;
  const std::string grid = dir.Write("g.asc", kCanonical);
  struct Case {
    std::vector<std::string> args;
    std::string typed;
    Outcome expected;
  };
  // Through a real pseudo-terminal: with no FILE the status must be 2, where -1 would mean the
  // program waited until killed; "-" reads the typed grid up to Control-D; and a named FILE is
  // read without touching the terminal.
  const Case cases[] = {
      {{}, "", {2, "", refused}},
      // Control-D at the start of a line ends the terminal's input.
      {{"-"}, "ncols 2\nnrows 1\ncellsize 1\n5 -0\n\x04", {0, "-0 1\n5 1\n", ""}},
      {{grid}, "", {0, Tally(grid).out, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no argument" : c.args.front());
    Outcome o;
    // Skipped, not failed, where the system gives no pseudo-terminal.
    if (!RunOnTerminal(c.args, c.typed, dir, o)) GTEST_SKIP() << "no pseudo-terminal to be had";
    EXPECT_EQ(o.status, c.expected.status) << "-1: still waiting on the terminal";
    EXPECT_EQ(o.out, c.expected.out);
    EXPECT_EQ(o.err, c.expected.err);
  }
}

TEST(GridcensusCommand, AnAreaPastTheLargestDoubleIsStillJson) {
  // Two cells of 1e154 by 1e154 cover 2e308, past the largest double: JSON has no
  // number for that, so the area is written as a non-finite value is, a string.
  TempDir dir;
  // Each cell covers 1e154 * 1e154 = 1e308, so two cells sum to infinity.
  const std::string two = dir.Write("two.asc", "ncols 2\nnrows 1\ncellsize 1e154\n3 3\n");
  // Named twice as two tiles, the two areas of 1e308 add up to infinity across tiles.
  const std::string one = dir.Write("one.asc", "ncols 1\nnrows 1\ncellsize 1e154\n3\n");
  struct Case {
    std::vector<std::string> args;
    const char* out;
  };
  const Case cases[] = {
      {{"--format", "json", "-a", "-p", two},
       "[\n{\"value\": 3, \"count\": 2, \"percent\": 100, \"area\": \"inf\"}\n]\n"},
      // The sum of two tiles' areas.
      {{"--format", "json", "-a", one, one}, "[\n{\"value\": 3, \"count\": 2, \"area\": \"inf\"}\n]\n"},
      {{"--format", "json", "--exact", "-a", two}, "[\n{\"value\": 3, \"count\": 2, \"area\": \"inf\"}\n]\n"},
      // Text and CSV write it as the values are written there.
      {{"-a", two}, "3 2 inf\n"},
      {{"--format", "csv", "-a", one, one}, "value,count,area\n3,2,inf\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.args.front());
    const Outcome o = Census(c.args);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, "");
  }
}
}  // namespace
