#include "TCensusCommand.h"

#include <sys/stat.h>

#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "GridTallyVersion.h"
#include "TCensusOptions.h"
#include "TCensusPrinter.h"
#include "TFailureReport.h"
#include "TGridFault.h"
#include "TInputCensus.h"
#include "TProgressLine.h"
#include "TResultPrinter.h"

namespace {
const char* const kProgram = "gridcensus";
const char* const kUsage = "Usage: gridcensus [OPTION]... [FILE]...";
const char* const kWriteFailed = "Unable to write the results to standard output";
const char* const kTerminalInput = "no FILE, and standard input is a terminal: name a FILE, or - to read the terminal";
const char* const kAfterName = ": ";
// Between a file's name and a line number.
const char kLineSeparator = ':';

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
    if (name == TInputCensus::kStandardInput || ::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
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
void Print(std::ostream& out, const TCensusOptions& options, const std::vector<TRun>& runs, const TRun& nan) {
  long long counted = nan.count;
  for (const TRun& run : runs) counted += run.count;
  TCensusPrinter printer(out, options.layout, counted);
  for (const TRun& run : runs) printer.Line(run.value, run.count, run.area);
  if (nan.count > 0) printer.Line(nan.value, nan.count, nan.area);
  printer.Finish();
}

// One input whose lines can be written as its walk goes: its shares are known
// before the walk.
void CountOneAndPrint(std::ostream& out, const TCensusOptions& options, TInputCensus& census,
                      TInputsProgress& progress) {
  const TCensusPrinter::TLayout plain;
  const TCensusPrinter::TLayout& layout = options.layout;
  const bool asGridtally = layout.format == plain.format && layout.digits == plain.digits &&
                           layout.exact == plain.exact && layout.percent == plain.percent &&
                           layout.area == plain.area && !(options.skipNoData && census.HasNoData());
  if (asGridtally && census.NaNCount() == 0) {
    // gridtally's own lines, written as gridtally writes them.
    progress.Erase();
    if (census.FileCensus() != nullptr) return TResultPrinter::Write(*census.FileCensus(), out);
    return TResultPrinter::Write(*census.OnePassCensus(), out);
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

// The input `name` as messages show it.
std::string Shown(const std::string& name) {
  return name == TInputCensus::kStandardInput ? TInputCensus::kStandardInputShown : name;
}

// A failure of the input `name`, under --strict, as "gridcensus: FILE: message".
std::string InInput(const std::string& name, std::string_view message) {
  return std::string(kProgram) + kAfterName + Shown(name) + kAfterName + std::string(message);
}

// Reads and counts one input. A fault of its text is "FILE:LINE: what was
// found". Under --strict its faults are gridtally's messages, which stand alone and
// name no file: with one input that is gridtally's report, with several it would
// not say which input failed, so there they name it.
std::unique_ptr<TInputCensus> ReadInput(const std::string& name, const TCensusOptions& options,
                                        TInputsProgress& progress) {
  const bool named = options.strict && options.files.size() > 1;
  try {
    return std::make_unique<TInputCensus>(name, options.strict, progress.ForInput());
  } catch (const TGridFault& fault) {
    if (!options.strict)
      throw Shown(name) + kLineSeparator + std::to_string(fault.line) + kAfterName + fault.What();
    if (!named) throw fault.ReaderMessage();
    throw InInput(name, fault.ReaderMessage());
  } catch (const char* message) {
    if (!named) throw;
    throw InInput(name, message);
  } catch (const std::string& message) {
    if (!named) throw;
    throw InInput(name, message);
  }
}

void CountAndPrint(std::ostream& out, const TCensusOptions& options, TInputsProgress& progress) {
  const auto& files = options.files;
  std::vector<TRun> runs;
  TRun nan{std::numeric_limits<double>::quiet_NaN(), 0, 0};
  for (const std::string& name : files) {
    const std::unique_ptr<TInputCensus> input = ReadInput(name, options, progress);
    TInputCensus& census = *input;
    // One input's lines are written as its walk goes, unless shares leaving out
    // a number's cells need their count before the first line.
    const bool sharesNeedCount =
        options.layout.percent && options.skipNoData && census.HasNoData() && !std::isnan(census.NoData());
    if (files.size() == 1 && !sharesNeedCount) return CountOneAndPrint(out, options, census, progress);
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

}  // namespace

int TCensusCommand::Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool showProgress,
                        bool terminalInput) {
  TCensusOptions options;
  std::unique_ptr<TInputsProgress> progress;
  // Everything from the options on is guarded: even building the parser may
  // find the memory exhausted.
  try {
    options = TCensusOptions::Read(argc, argv);
    // Grids are not typed: with no FILE, a terminal on standard input means the
    // FILE was forgotten, and waiting on it in silence would look like a hang.
    if (options.action == TCensusOptions::TAction::Count && options.files.empty() && terminalInput) {
      options.action = TCensusOptions::TAction::Misuse;
      options.misuse = kTerminalInput;
    }
    switch (options.action) {
      case TCensusOptions::TAction::Help:
        out << TCensusOptions::Help() << std::flush;
        return kSuccess;
      case TCensusOptions::TAction::Version:
        out << kProgram << " " << GRIDTALLY_VERSION << std::endl;
        return kSuccess;
      case TCensusOptions::TAction::Misuse:
        TFailureReport::Line(err, kUsage, " (", options.misuse + ")");
        return kUsageError;
      case TCensusOptions::TAction::Count:
        break;
    }
    if (options.files.empty()) options.files.push_back(TInputCensus::kStandardInput);

    progress = std::make_unique<TInputsProgress>(err, options.files, showProgress);
    CountAndPrint(out, options, *progress);
    out.flush();
    if (!out) throw kWriteFailed;
    return kSuccess;
  } catch (...) {
    if (progress) progress->Erase();
    // gridtally's own messages stand alone under --strict (named by ReadInput
    // among several inputs), others follow the program's name.
    TFailureReport::Current(err, kProgram, !options.strict);
    return kFailure;
  }
}
