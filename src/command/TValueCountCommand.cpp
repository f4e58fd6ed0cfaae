#include "TValueCountCommand.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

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

// Writes `text` with its line breaks as blanks. Copies nothing, so that a report
// of exhausted memory needs no memory.
void WriteAsOneLine(std::ostream& err, std::string_view text) {
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find_first_of("\n\r", start), text.size());
    err.write(text.data() + start, static_cast<std::streamsize>(end - start));
    if (end < text.size()) err.put(' ');
    start = end + 1;
  }
}

// One line, whatever the texts hold.
void Report(std::ostream& err, std::string_view message, std::string_view suffix = {}) {
  WriteAsOneLine(err, message);
  WriteAsOneLine(err, suffix);
  err << std::endl;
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
    Report(err, e.what(), " in gridtally");
  } catch (...) {
    Report(err, kUnknownFailure);
  }
  return kFailure;
}
