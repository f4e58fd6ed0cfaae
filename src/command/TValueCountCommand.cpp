/*
 * Runs gridtally. It takes exactly one file name and counts that file's cells with TGridFileCensus
 * on as many threads as the machine runs at once. TResultPrinter then writes the results. When
 * progress is asked for, the census's read callback feeds the progress line, which is erased
 * before the results are written and on any failure. Every exception becomes one line on `err`
 * through TFailureReport, with status 1.
 */
#include "TValueCountCommand.h"

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "TFailureReport.h"
#include "TGridFileCensus.h"
#include "TProgressLine.h"
#include "TResultPrinter.h"
#include "TTaskGroup.h"

namespace {
const char* const kUsage = "Usage: gridtally ASCFile";
const char* const kProgram = "gridtally";
const char* const kWriteFailed = "Unable to write the results to standard output";

void CountGrid(const char* fileName, std::ostream& out, TProgressLine* progress) {
  std::function<void(unsigned long long)> onRead;
  if (progress != nullptr)
    onRead = [progress](unsigned long long bytes) { progress->Update(bytes, TProgressLine::TClock::now()); };
  // As many threads as the machine runs at once.
  const unsigned threads = TTaskGroup::HardwareThreads();
  TGridFileCensus values(fileName, onRead, TGridFileCensus::TPartition::Automatic(threads));
  // Clearing the line before the results leaves no half-drawn progress on the error stream.
  if (progress != nullptr) progress->Erase();
  TResultPrinter::Write(values, out, threads);
  out.flush();
  // A stream that failed during writing or flushing is reported like any other failure.
  if (!out) throw kWriteFailed;
}

// The size of the named file in bytes, or -1 when it cannot be told.
long long FileSize(const char* name) {
  struct stat info;
  // Pipes and other non-regular files give -1, and the progress line then shows bytes read with no
  // total or percent.
  return ::stat(name, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : -1;
}

}  // namespace

int TValueCountCommand::Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                            bool showProgress) {
  // Anything other than exactly one argument after the program name is wrong usage and gets status
  // 2.
  if (argc != 2) {
    TFailureReport::Line(err, kUsage);
    return kUsageError;
  }
  std::unique_ptr<TProgressLine> progress;
  try {
    if (showProgress)
      progress = std::make_unique<TProgressLine>(err, argv[1], FileSize(argv[1]), TProgressLine::TClock::now());
    CountGrid(argv[1], out, progress.get());
    return kSuccess;
  } catch (...) {
    // The progress line is cleared first so that the report begins at the start of a line.
    if (progress) progress->Erase();
    return ReportFailure(err);
  }
}

int TValueCountCommand::ReportFailure(std::ostream& err) {
  TFailureReport::Current(err, kProgram);
  return kFailure;
}
