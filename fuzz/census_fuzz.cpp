// Fuzzes gridcensus's reading: TCensusCommand::Run on one to four inputs written
// to a scratch folder, plain or gzip-compressed, the last one possibly on
// standard input, and LoadARCGISFileVariant on the first.
//
// The fuzzer's bytes are two control bytes and then the inputs' texts, separated
// by "%%%%" (up to four inputs; the fourth takes the rest):
//   byte 0: bit 0 --exact, bit 1 -n, bit 2 -a; bits 3-4: the last input is read
//           as "-" from standard input, 1 through a pipe, 2 redirected from its file;
//   byte 1: two bits per input, from bit 0: 0 plain, 1 gzip named *.gz,
//           2 gzip named *.asc (told by its magic), 3 two gzip members named *.gz
//           (the text cut in the middle).
// Each text is judged by VariantOracle, a reading of the documented rules that
// shares nothing with the library. When every input up to the first refused one
// is decided, the command must write exactly the census of the oracle's cells
// (tiles in order, 0 and -0 named by the first met column by column, NaN last,
// each tile's no-data cells left out with -n, areas with -a), or refuse the first
// refused input: one line naming it and a line the oracle allows, and for a cell
// its row and column. Whatever the verdict, the status is 0 or 1, a failure is one
// line on the error stream and nothing on the output, a success writes nothing on
// the error stream. LoadARCGISFileVariant must agree on the first input's header,
// corner and cells.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "GridOracle.h"
#include "TARCGISFileTools.h"
#include "TAxis.h"
#include "TCensusCommand.h"
#include "TMap.h"
#include "TPoint.h"
#include "VariantOracle.h"

namespace {
const std::size_t kControlBytes = 2;
const std::size_t kMaxInputs = 4;
const std::string_view kSeparator = "%%%%";
const char* const kProgram = "gridcensus";
const char* const kStandardInputShown = "standard input";
const double kDefaultNoData = -9999;
// A pipe takes this much without a reader.
const std::size_t kPipeRoom = 60000;

enum TPacking { kPlain, kGzipNamed, kGzipByMagic, kGzipTwoMembers };
enum TStandardInput { kNoStandardInput, kThroughPipe, kFromFile };

struct TInput {
  std::string text;  // as the reader must see it
  TPacking packing = kPlain;
  std::string path;
  std::string shown;  // the name on the command line and in messages
  TVariantVerdict verdict;
};

std::string ScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/census-fuzz-XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr) Fail("mkdtemp failed");
  return pattern;
}

const std::string& Folder() {
  static const std::string folder = [] {
    std::string f = ScratchFolder();
    static std::string removed;
    removed = f;
    std::atexit([] { rmdir(removed.c_str()); });
    return f;
  }();
  return folder;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) Fail("cannot create " + path);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Fail("cannot write " + path);
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

std::string GzipMember(std::string_view text) {
  z_stream s{};
  const int gzipWindow = 15 + 16;
  if (deflateInit2(&s, 1, Z_DEFLATED, gzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) Fail("deflateInit2 failed");
  std::string out(deflateBound(&s, static_cast<uLong>(text.size())), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  s.avail_in = static_cast<uInt>(text.size());
  s.next_out = reinterpret_cast<Bytef*>(&out[0]);
  s.avail_out = static_cast<uInt>(out.size());
  if (deflate(&s, Z_FINISH) != Z_STREAM_END) Fail("deflate did not finish");
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

std::string Stored(const TInput& input) {
  switch (input.packing) {
    case kPlain:
      return input.text;
    case kGzipNamed:
    case kGzipByMagic:
      return GzipMember(input.text);
    case kGzipTwoMembers:
      break;
  }
  const std::size_t half = input.text.size() / 2;
  return GzipMember(std::string_view(input.text).substr(0, half)) +
         GzipMember(std::string_view(input.text).substr(half));
}

// Standard input replaced for one run, and given back.
class TStandardInputSwap {
 public:
  TStandardInputSwap(TStandardInput how, const std::string& path, const std::string& stored) {
    if (how == kNoStandardInput) return;
    MbrSaved = dup(STDIN_FILENO);
    if (MbrSaved < 0) Fail("dup failed");
    int fd;
    if (how == kThroughPipe) {
      int ends[2];
      if (pipe(ends) != 0) Fail("pipe failed");
      std::size_t done = 0;
      while (done < stored.size()) {
        const ssize_t n = write(ends[1], stored.data() + done, stored.size() - done);
        if (n <= 0) Fail("pipe write failed");
        done += static_cast<std::size_t>(n);
      }
      close(ends[1]);
      fd = ends[0];
    } else {
      fd = open(path.c_str(), O_RDONLY);
      if (fd < 0) Fail("cannot open " + path);
    }
    if (dup2(fd, STDIN_FILENO) < 0) Fail("dup2 failed");
    close(fd);
  }
  ~TStandardInputSwap() {
    if (MbrSaved < 0) return;
    dup2(MbrSaved, STDIN_FILENO);
    close(MbrSaved);
  }
  TStandardInputSwap(const TStandardInputSwap&) = delete;
  TStandardInputSwap& operator=(const TStandardInputSwap&) = delete;

 private:
  int MbrSaved = -1;
};

std::string Number(double value, bool exact) {
  if (std::isnan(value)) return "nan";
  char text[64];
  if (exact) return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

struct TRun {
  double value;
  long long count;
  double area;
};

// The census the command must write for decided inputs that all count.
std::string ExpectedCensus(const std::vector<TInput>& inputs, bool exact, bool skipNoData, bool area) {
  std::map<double, TRun> runs;  // 0 and -0 are one key: the first met keeps its sign
  TRun nan{std::nan(""), 0, 0};
  for (const TInput& input : inputs) {
    const TVariantVerdict& v = input.verdict;
    const double cellArea = v.dx * v.dy;
    const auto skipped = [&](double value) {
      return skipNoData && v.hasNoData && (value == v.nodata || (std::isnan(value) && std::isnan(v.nodata)));
    };
    std::map<double, long long> tile;
    long long nans = 0;
    for (long column = 0; column < v.ncols; ++column)
      for (long row = 0; row < v.nrows; ++row) {
        const double value = v.cells[static_cast<std::size_t>(row) * v.ncols + column];
        if (skipped(value)) continue;
        if (std::isnan(value)) {
          ++nans;
        } else {
          ++tile[value];
        }
      }
    for (const auto& [value, count] : tile) {
      const double tileArea = static_cast<double>(count) * cellArea;
      auto [at, added] = runs.emplace(value, TRun{value, count, tileArea});
      if (!added) {
        at->second.count += count;
        at->second.area += tileArea;
      }
    }
    if (nans > 0) {
      nan.count += nans;
      nan.area += static_cast<double>(nans) * cellArea;
    }
  }
  std::string text;
  const auto line = [&](const TRun& run) {
    text += Number(run.value, exact) + " " + std::to_string(run.count);
    if (area) text += " " + Number(run.area, false);
    text += "\n";
  };
  for (const auto& entry : runs) line(entry.second);
  if (nan.count > 0) line(nan);
  return text;
}

std::string Show(const std::string& text) {
  std::string shown;
  for (unsigned char c : text.substr(0, 300)) {
    if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      shown += hex;
    }
  }
  return shown;
}

// Checks a refusal's one line against the verdict of the input it must name.
void CheckRefusal(const std::string& err, const TInput& input) {
  const std::string start = std::string(kProgram) + ": " + input.shown + ":";
  FUZZ_CHECK(err.rfind(start, 0) == 0, "the refusal does not name " + input.shown + ": " + err);
  std::size_t at = start.size();
  long long line = 0;
  const auto parsed = std::from_chars(err.data() + at, err.data() + err.size(), line);
  FUZZ_CHECK(parsed.ec == std::errc() && err.compare(static_cast<std::size_t>(parsed.ptr - err.data()), 2, ": ") == 0,
             "no line number in the refusal: " + err);
  const std::string what = err.substr(static_cast<std::size_t>(parsed.ptr - err.data()) + 2);
  const TVariantVerdict& v = input.verdict;
  std::string allowed;
  for (long long l : v.lines) allowed += " " + std::to_string(l);
  FUZZ_CHECK(v.MayName(line), "the refusal names line " + std::to_string(line) + ", the oracle (" + v.why +
                                  ") allows" + allowed + ": " + err);
  const bool cellMessage = what.rfind("cell value ", 0) == 0;
  const bool endMessage = what.rfind("the grid ends after ", 0) == 0;
  switch (v.fault) {
    case TVariantVerdict::kCellFault: {
      const std::string place = " at row " + std::to_string(v.cell / v.ncols + 1) + ", column " +
                                std::to_string(v.cell % v.ncols + 1) + " is not a number\n";
      FUZZ_CHECK(cellMessage && what.size() > place.size() &&
                     what.compare(what.size() - place.size(), place.size(), place) == 0,
                 "expected a cell refused" + place + "got: " + err);
      break;
    }
    case TVariantVerdict::kTooFewCells:
      FUZZ_CHECK(what == "the grid ends after " + std::to_string(v.cellsFound) + " of its " +
                             std::to_string(v.cellsWanted) + " cells\n",
                 "expected the grid to end after " + std::to_string(v.cellsFound) + " cells, got: " + err);
      break;
    default:
      FUZZ_CHECK(!cellMessage && !endMessage, "expected a header fault (" + v.why + "), got: " + err);
  }
}

bool SameNumber(double a, double b) { return std::isnan(a) ? std::isnan(b) : Bits(a) == Bits(b); }

// LoadARCGISFileVariant on the first input: the same header rules, one cell size.
void CheckVariantLoader(const TInput& input) {
  const TVariantVerdict& v = input.verdict;
  std::unique_ptr<TMap> map;
  std::string message;
  bool failed = false;
  try {
    map.reset(TARCGISFileTools::LoadARCGISFileVariant(input.path));
  } catch (const char* m) {
    failed = true;
    message = m;
  } catch (const std::string& m) {
    failed = true;
    message = m;
  }
  if (v.kind == TVariantVerdict::kUndecided) return;
  if (v.headerRead && Bits(v.dx) != Bits(v.dy)) {
    FUZZ_CHECK(failed && message.find("dx and dy differ") != std::string::npos,
               "the loader took a grid of two cell sides: " + message);
    return;
  }
  if (v.kind == TVariantVerdict::kRefused) {
    FUZZ_CHECK(failed, "the loader took what the oracle refuses (" + v.why + ")");
    if (v.fault == TVariantVerdict::kTooFewCells) {
      FUZZ_CHECK(message == "Unexpected end of file found in TARCGISFileTools::LoadARCGISFile",
                 "the loader's message for too few cells: " + message);
    } else if (v.fault == TVariantVerdict::kCellFault) {
      const std::string place = " at row " + std::to_string(v.cell / v.ncols + 1) + ", column " +
                                std::to_string(v.cell % v.ncols + 1) + " is not a number";
      FUZZ_CHECK(message.size() > place.size() &&
                     message.compare(message.size() - place.size(), place.size(), place) == 0,
                 "the loader's message for a cell" + place + ": " + message);
    } else {
      const std::string start = "File format error: line ";
      long long line = 0;
      const bool placed =
          message.rfind(start, 0) == 0 &&
          std::from_chars(message.data() + start.size(), message.data() + message.size(), line).ec == std::errc();
      // A grid without cells too wide is refused in the canonical reader's words,
      // after the check of the two cell sides.
      const bool extent = v.emptyGridTooLarge && (message.find("too large for a grid without cells") != std::string::npos ||
                                                  message.find("dx and dy differ") != std::string::npos);
      FUZZ_CHECK((placed && v.MayName(line)) || extent, "the loader's header message (" + v.why + "): " + message);
    }
    return;
  }
  FUZZ_CHECK(!failed, "the loader refused what the oracle counts: " + message);
  FUZZ_CHECK(map->MbrLngXDim == v.ncols && map->MbrLngYDim == v.nrows, "the loader's dimensions");
  FUZZ_CHECK(Bits(map->MbrDblResolution) == Bits(v.dx), "the loader's cell size");
  FUZZ_CHECK(SameNumber(map->MbrDblNoData, v.hasNoData ? v.nodata : kDefaultNoData), "the loader's no-data value");
  FUZZ_CHECK(Bits(map->GetXAxisInterval()->GetPoint(0)->GetX()) == Bits(v.xllcorner), "the loader's western edge");
  FUZZ_CHECK(Bits(map->GetYAxisInterval()->GetPoint(map->MbrLngYDim)->GetY()) == Bits(v.yllcorner),
             "the loader's southern edge");
  std::size_t i = 0;
  for (const auto& row : map->MbrVecValues) {
    FUZZ_CHECK(row.size() == static_cast<std::size_t>(v.ncols), "a row of the loader's map");
    for (double cell : row) {
      FUZZ_CHECK(SameNumber(cell, v.cells[i]), "the loader's cell " + std::to_string(i));
      ++i;
    }
  }
  FUZZ_CHECK(map->MbrVecValues.size() == static_cast<std::size_t>(v.nrows), "the loader's rows");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kControlBytes) return 0;
  const bool exact = (data[0] & 1) != 0;
  const bool skipNoData = (data[0] & 2) != 0;
  const bool area = (data[0] & 4) != 0;
  auto standardInput = static_cast<TStandardInput>(((data[0] >> 3) & 3) % 3);

  std::vector<TInput> inputs;
  std::string_view rest(reinterpret_cast<const char*>(data) + kControlBytes, size - kControlBytes);
  for (;;) {
    TInput input;
    const std::size_t cut = inputs.size() + 1 < kMaxInputs ? rest.find(kSeparator) : std::string_view::npos;
    input.text = std::string(rest.substr(0, cut));
    input.packing = static_cast<TPacking>((data[1] >> (2 * inputs.size())) & 3);
    inputs.push_back(std::move(input));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + kSeparator.size());
  }

  std::vector<std::string> args = {kProgram};
  if (exact) args.push_back("--exact");
  if (skipNoData) args.push_back("-n");
  if (area) args.push_back("-a");
  std::string lastStored;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    TInput& input = inputs[k];
    const bool gzName = input.packing == kGzipNamed || input.packing == kGzipTwoMembers;
    input.path = Folder() + "/t" + std::to_string(k) + (gzName ? ".asc.gz" : ".asc");
    const std::string stored = Stored(input);
    WriteFile(input.path, stored);
    input.shown = input.path;
    if (k + 1 == inputs.size() && standardInput != kNoStandardInput) {
      input.shown = kStandardInputShown;
      lastStored = stored;
      if (standardInput == kThroughPipe && stored.size() > kPipeRoom) standardInput = kFromFile;
    }
    args.push_back(input.shown == kStandardInputShown ? "-" : input.path);
    input.verdict = JudgeVariant(input.text);
    // Plain bytes that start as gzip does are decompressed, and whether they
    // hold a stream is zlib's to say.
    if (input.packing == kPlain && input.text.rfind("\x1f\x8b", 0) == 0) input.verdict = TVariantVerdict();
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  int status;
  {
    TStandardInputSwap swap(standardInput, inputs.back().path, lastStored);
    status = TCensusCommand::Run(static_cast<int>(argv.size()), argv.data(), out, err);
  }

  const auto loaderChecked = [&] {
    CheckVariantLoader(inputs.front());
    for (const TInput& input : inputs) unlink(input.path.c_str());
  };

  FUZZ_CHECK(status == TCensusCommand::kSuccess || status == TCensusCommand::kFailure,
             "status " + std::to_string(status) + ": " + err.str());
  if (status == TCensusCommand::kFailure) {
    FUZZ_CHECK(out.str().empty(), "output after a failure: " + out.str());
    FUZZ_CHECK(!err.str().empty() && err.str().find('\n') == err.str().size() - 1,
               "a failure is not one line: " + err.str());
  } else {
    FUZZ_CHECK(err.str().empty(), "error text after a success: " + err.str());
  }

  // The verdict of the whole run: the first input that is not counted decides it.
  for (const TInput& input : inputs) {
    if (input.verdict.kind == TVariantVerdict::kUndecided) {
      loaderChecked();
      return 0;
    }
    if (input.verdict.kind == TVariantVerdict::kRefused) {
      FUZZ_CHECK(status == TCensusCommand::kFailure, "counted what the oracle refuses (" + input.verdict.why +
                                                         ") in " + Show(input.text) + "\ngot:\n" + out.str());
      CheckRefusal(err.str(), input);
      loaderChecked();
      return 0;
    }
  }
  FUZZ_CHECK(status == TCensusCommand::kSuccess, "refused what the oracle counts: " + err.str());
  const std::string expected = ExpectedCensus(inputs, exact, skipNoData, area);
  FUZZ_CHECK(out.str() == expected, "census differs; expected:\n" + expected + "got:\n" + out.str());
  loaderChecked();
  return 0;
}
