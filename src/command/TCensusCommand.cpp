#include "TCensusCommand.h"

#include <sys/stat.h>

#include <exception>
#include <functional>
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
#include "TTileCensus.h"

namespace {
const char* const kProgram = "gridcensus";
const char* const kUsage = "Usage: gridcensus [OPTION]... [FILE]...";
const char* const kWriteFailed = "Unable to write the results to standard output";
const char* const kTerminalInput = "no FILE, and standard input is a terminal: name a FILE, or - to read the terminal";
const char* const kAfterName = ": ";
// Between a file's name and a line number.
const char kLineSeparator = ':';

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
    return std::make_unique<TInputCensus>(name, options.strict, progress.ForInput(), options.threads);
  } catch (const TGridFault& fault) {
    if (!options.strict) throw Shown(name) + kLineSeparator + std::to_string(fault.line) + kAfterName + fault.What();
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
  TTileCensus tiles(options.files.size(), options.skipNoData, options.layout.percent);
  for (const std::string& name : options.files) {
    tiles.Add(ReadInput(name, options, progress));
    progress.InputDone();
  }
  progress.Erase();
  TInputCensus* const plain = options.layout.IsPlain() ? tiles.Plain() : nullptr;
  // gridtally's own lines, written as gridtally writes them.
  if (plain != nullptr) return TResultPrinter::Write(plain->Census(), out, options.threads);
  TCensusPrinter printer(out, options.layout, tiles.Counted());
  tiles.ForEachRun([&printer](const TTileCensus::TRun& run) { printer.Line(run.value, run.count, run.area); });
  printer.Finish();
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
