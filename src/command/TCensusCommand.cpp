#include "TCensusCommand.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "TCensusPrinter.h"
#include "TInputCensus.h"
#include "TProgressLine.h"
#include "TResultPrinter.h"

namespace {
const char* const kProgram = "gridcensus";
const char* const kUsage = "Usage: gridcensus [OPTION]... [FILE]...";
const char* const kOutOfMemory = "Out of memory in gridcensus";
const char* const kWriteFailed = "Unable to write the results to standard output";
const char* const kUnknownFailure = "Unknown failure in gridcensus";
const char* const kDescription =
    "Counts the cells of each distinct value of ESRI ASCII grids and prints one line per value, in ascending "
    "order: the value and its count. All FILEs are counted together, as one grid of tiles; with no FILE, or "
    "when FILE is -, standard input is read. Files ending in .gz, or starting as gzip data, are decompressed.";
const int kMinDigits = 1;
const int kMaxDigits = 17;
const double kPercent = 100;

struct TOptions {
  std::vector<std::string> files;
  bool skipNoData = false;
  bool strict = false;
  TCensusPrinter::TLayout layout;
};

// One value's cells, and their area.
struct TRun {
  double value;
  long long count;
  double area;
};

// Merges the ascending runs of the next input into those of the inputs before
// it. Equal values become one run, named by the earlier input's form, so the
// first 0 or -0 of the tiles in order names the pair.
std::vector<TRun> Merge(const std::vector<TRun>& before, const std::vector<TRun>& next) {
  std::vector<TRun> merged;
  merged.reserve(before.size() + next.size());
  auto a = before.begin();
  auto b = next.begin();
  while (a != before.end() || b != next.end()) {
    if (b == next.end() || (a != before.end() && a->value < b->value)) {
      merged.push_back(*a++);
    } else if (a == before.end() || b->value < a->value) {
      merged.push_back(*b++);
    } else {
      merged.push_back({a->value, a->count + b->count, a->area + b->area});
      ++a;
      ++b;
    }
  }
  return merged;
}

bool IsNoData(const TInputCensus& census, double value) {
  return census.HasNoData() && (value == census.NoData() || (std::isnan(value) && std::isnan(census.NoData())));
}

// The size of every input together, or -1 when one cannot be told.
long long TotalSize(const std::vector<std::string>& files) {
  long long total = 0;
  for (const std::string& name : files) {
    struct stat info;
    if (name == TInputCensus::kStandardInput || ::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      return -1;
    total += static_cast<long long>(info.st_size);
  }
  return total;
}

// Reports progress over all the inputs: the bytes of those read before, and of
// the one being read.
class TInputsProgress {
 public:
  TInputsProgress(std::ostream& err, const std::vector<std::string>& files, bool show) {
    if (!show) return;
    const std::string name = files.size() == 1 ? files[0] : std::to_string(files.size()) + " files";
    MbrLine = std::make_unique<TProgressLine>(err, name, TotalSize(files), TProgressLine::TClock::now());
  }
  std::function<void(unsigned long long)> ForInput() {
    if (!MbrLine) return nullptr;
    return [this](unsigned long long bytes) {
      MbrCurrent = bytes;
      MbrLine->Update(MbrDone + bytes, TProgressLine::TClock::now());
    };
  }
  void InputDone() {
    MbrDone += MbrCurrent;
    MbrCurrent = 0;
  }
  void Erase() {
    if (MbrLine) MbrLine->Erase();
  }

 private:
  std::unique_ptr<TProgressLine> MbrLine;
  unsigned long long MbrDone = 0;
  unsigned long long MbrCurrent = 0;
};

// Writes the runs and the NaN cells last.
void Print(std::ostream& out, const TOptions& options, const std::vector<TRun>& runs, const TRun& nan) {
  long long counted = nan.count;
  for (const TRun& run : runs) counted += run.count;
  TCensusPrinter printer(out, options.layout, counted);
  for (const TRun& run : runs) printer.Line(run.value, run.count, run.area);
  if (nan.count > 0) printer.Line(nan.value, nan.count, nan.area);
  printer.Finish();
}

// One input whose lines can be written as its walk goes: its shares are known
// before the walk.
void CountOneAndPrint(std::ostream& out, const TOptions& options, TInputCensus& census, TInputsProgress& progress) {
  const TCensusPrinter::TLayout plain;
  const TCensusPrinter::TLayout& layout = options.layout;
  const bool asGridtally = layout.format == plain.format && layout.digits == plain.digits &&
                           layout.exact == plain.exact && layout.percent == plain.percent &&
                           layout.area == plain.area && !(options.skipNoData && census.HasNoData());
  if (asGridtally && census.Canonical() != nullptr) {
    // gridtally's own lines, written as gridtally writes them.
    progress.Erase();
    return TResultPrinter::Write(*census.Canonical(), out);
  }
  const bool skipNaN = options.skipNoData && IsNoData(census, std::numeric_limits<double>::quiet_NaN());
  const long long nans = skipNaN ? 0 : census.NaNCount();
  progress.Erase();
  TCensusPrinter printer(out, options.layout, census.Cells() - (skipNaN ? census.NaNCount() : 0));
  const double area = census.CellArea();
  const bool skip = options.skipNoData && census.HasNoData();
  census.ForEachAscending([&](double value, long count) {
    if (skip && IsNoData(census, value)) return;
    printer.Line(value, count, static_cast<double>(count) * area);
  });
  if (nans > 0) printer.Line(std::numeric_limits<double>::quiet_NaN(), nans, static_cast<double>(nans) * area);
  printer.Finish();
}

void CountAndPrint(std::ostream& out, const TOptions& options, TInputsProgress& progress) {
  const auto& files = options.files;
  if (files.size() == 1) {
    TInputCensus census(files[0], options.strict, progress.ForInput());
    // Shares leaving out a number's cells need their count before the first line.
    const bool sharesNeedCount = options.layout.percent && options.skipNoData && census.HasNoData() &&
                                 !std::isnan(census.NoData());
    if (!sharesNeedCount) return CountOneAndPrint(out, options, census, progress);
  }
  std::vector<TRun> runs;
  TRun nan{std::numeric_limits<double>::quiet_NaN(), 0, 0};
  for (const std::string& name : files) {
    TInputCensus census(name, options.strict, progress.ForInput());
    progress.InputDone();
    const double area = census.CellArea();
    std::vector<TRun> next;
    census.ForEachAscending([&](double value, long count) {
      if (options.skipNoData && IsNoData(census, value)) return;
      next.push_back({value, count, static_cast<double>(count) * area});
    });
    if (!(options.skipNoData && IsNoData(census, nan.value))) {
      nan.count += census.NaNCount();
      nan.area += static_cast<double>(census.NaNCount()) * area;
    }
    runs = Merge(runs, next);
  }
  progress.Erase();
  Print(out, options, runs, nan);
}

// One line, whatever the text holds.
void Report(std::ostream& err, const std::string& message) {
  std::string line = message;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  err << line << std::endl;
}

// Reports the exception being handled; gridtally's own messages stand alone
// under --strict, others follow the program's name.
int ReportFailure(std::ostream& err, bool strict) {
  const std::string prefix = strict ? "" : std::string(kProgram) + ": ";
  try {
    throw;
  } catch (const char* message) {
    Report(err, prefix + message);
  } catch (const std::string& message) {
    Report(err, prefix + message);
  } catch (const std::bad_alloc&) {
    Report(err, kOutOfMemory);
  } catch (const std::exception& e) {
    Report(err, std::string(e.what()) + " in gridcensus");
  } catch (...) {
    Report(err, kUnknownFailure);
  }
  return TCensusCommand::kFailure;
}
}  // namespace

int TCensusCommand::Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                        bool showProgress) {
  TOptions options;
  CLI::App app(kDescription, kProgram);
  app.set_version_flag("-V,--version", std::string(kProgram) + " " + GRIDTALLY_PROJECT_VERSION);
  app.add_flag("-n,--skip-nodata", options.skipNoData, "Leave out the cells that hold their file's no-data value");
  app.add_flag("-p,--percent", options.layout.percent, "Add a column: the value's share of the counted cells, in %");
  app.add_flag("-a,--area", options.layout.area, "Add a column: the value's area (count times the cell area)");
  auto* digits = app.add_option("--digits", options.layout.digits, "Significant digits of the values (default 6)")
                     ->check(CLI::Range(kMinDigits, kMaxDigits));
  app.add_flag("--exact", options.layout.exact, "Write each value in the shortest form that reads back exactly")
      ->excludes(digits);
  const std::map<std::string, TCensusPrinter::TFormat> formats = {{"text", TCensusPrinter::TFormat::Text},
                                                                  {"csv", TCensusPrinter::TFormat::Csv},
                                                                  {"json", TCensusPrinter::TFormat::Json}};
  app.add_option("--format", options.layout.format, "Output format: text (default), csv or json")
      ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case));
  app.add_flag("--strict", options.strict, "Read only the canonical header, with gridtally's messages");
  app.add_option("FILE", options.files, "Grid files; - for standard input");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return kSuccess;
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << std::endl;
    return kSuccess;
  } catch (const CLI::ParseError& e) {
    Report(err, std::string(kUsage) + " (" + e.what() + ")");
    return kUsageError;
  }
  if (options.files.empty()) options.files.push_back(TInputCensus::kStandardInput);

  TInputsProgress progress(err, options.files, showProgress);
  try {
    CountAndPrint(out, options, progress);
    out.flush();
    if (!out) throw kWriteFailed;
    return kSuccess;
  } catch (...) {
    progress.Erase();
    return ReportFailure(err, options.strict);
  }
}
