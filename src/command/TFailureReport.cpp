/*
 * Writes each failure as one line. Line writes its pieces with every line break turned into a
 * blank, then ends the line. Current rethrows the exception being handled and chooses the text by
 * its type, sending everything through Line. Current must therefore be called from inside a catch
 * handler.
 */
#include "TFailureReport.h"

#include <algorithm>
#include <exception>
#include <new>
#include <ostream>
#include <string>

#include "TGridFault.h"

namespace {
const std::string_view kOutOfMemory = "Out of memory in ";
const std::string_view kUnknownFailure = "Unknown failure in ";
const std::string_view kIn = " in ";
const std::string_view kAfterName = ": ";

void WriteAsOneLine(std::ostream& err, std::string_view text) {
  for (std::size_t start = 0; start < text.size();) {
    // Each CR and each LF becomes one blank, so "a\r\nb" is written "a  b" with two blanks, and a
    // trailing break leaves a trailing blank.
    const std::size_t end = std::min(text.find_first_of("\n\r", start), text.size());
    err.write(text.data() + start, static_cast<std::streamsize>(end - start));
    if (end < text.size()) err.put(' ');
    start = end + 1;
  }
}
}  // namespace

void TFailureReport::Line(std::ostream& err, std::string_view first, std::string_view second, std::string_view third) {
  WriteAsOneLine(err, first);
  WriteAsOneLine(err, second);
  WriteAsOneLine(err, third);
  // std::endl flushes, so the report appears at once.
  err << std::endl;
}

void TFailureReport::Current(std::ostream& err, std::string_view program, bool named) {
  const std::string_view name = named ? program : std::string_view();
  const std::string_view afterName = named ? kAfterName : std::string_view();
  try {
    // Rethrowing requires an exception to be in handling; otherwise std::terminate is called.
    throw;
  } catch (const char* message) {
    Line(err, name, afterName, message);
  } catch (const std::string& message) {
    Line(err, name, afterName, message);
  } catch (const TGridFault& fault) {
    // A fixed message needs no memory; a built one may find none left.
    const char* const fixed = fault.FixedReaderMessage();
    std::string built;
    if (fixed == nullptr) {
      try {
        built = fault.ReaderMessage();
      } catch (const std::bad_alloc&) {
        // When the fault's message cannot be built, the out-of-memory line takes its place.
        Line(err, kOutOfMemory, program);
        return;
      }
    }
    Line(err, name, afterName, fixed != nullptr ? std::string_view(fixed) : std::string_view(built));
  } catch (const std::bad_alloc&) {
    Line(err, kOutOfMemory, program);
  } catch (const std::exception& e) {
    // This order does not depend on `named`: the exception's text comes first and the program
    // last.
    Line(err, e.what(), kIn, program);
  } catch (...) {
    Line(err, kUnknownFailure, program);
  }
}
