#include "TValueCountCommand.h"

#include <sys/stat.h>

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <string>

#include "TGridFileCensus.h"
#include "TProgressLine.h"
#include "TResultPrinter.h"

namespace {
const char* const kUsage = "Usage: gridtally ASCFile";
const char* const kOutOfMemory = "Out of memory in gridtally";
const char* const kWriteFailed = "Unable to write the results to standard output";
const char* const kUnknownFailure = "Unknown failure in gridtally";

void CountGrid(const char* fileName, std::ostream& out, TProgressLine* progress) {
  std::function<void(unsigned long long)> onRead;
  if (progress != nullptr)
    onRead = [progress](unsigned long long bytes) { progress->Update(bytes, TProgressLine::TClock::now()); };
  TGridFileCensus values(fileName, onRead);
  if (progress != nullptr) progress->Erase();
  TResultPrinter::Write(values, out);
  out.flush();
  if (!out) throw kWriteFailed;
}

// The size of the named file in bytes, or -1 when it cannot be told.
long long FileSize(const char* name) {
  struct stat info;
  return ::stat(name, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : -1;
}

// One line, whatever the text holds.
void Report(std::ostream& err, const std::string& message) {
  std::string line = message;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  err << line << std::endl;
}
}  // namespace

int TValueCountCommand::Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                            bool showProgress) {
  if (argc != 2) {
    Report(err, kUsage);
    return kUsageError;
  }
  std::unique_ptr<TProgressLine> progress;
  try {
    if (showProgress)
      progress = std::make_unique<TProgressLine>(err, argv[1], FileSize(argv[1]), TProgressLine::TClock::now());
    CountGrid(argv[1], out, progress.get());
    return kSuccess;
  } catch (...) {
    if (progress) progress->Erase();
    return ReportFailure(err);
  }
}

int TValueCountCommand::ReportFailure(std::ostream& err) {
  try {
    throw;
  } catch (const char* message) {
    Report(err, message);
  } catch (const std::string& message) {
    Report(err, message);
  } catch (const std::bad_alloc&) {
    Report(err, kOutOfMemory);
  } catch (const std::exception& e) {
    Report(err, std::string(e.what()) + " in gridtally");
  } catch (...) {
    Report(err, kUnknownFailure);
  }
  return kFailure;
}
