/*
 * Draws a reading-progress report on one line of the error stream and redraws it over itself. The
 * first drawing waits until start plus `delay`, and later ones come once per kRedrawInterval.
 * Erase clears the line only if something was drawn.
 */
#include "TProgressLine.h"

#include <ostream>

#include "TGeneralFormatter.h"

namespace {
// Return to the start of the line and clear it.
const char* const kClearLine = "\r\033[K";
const double kBytesPerMegabyte = 1e6;
const int kShownDigits = 4;
const int kPercent = 100;

std::string Number(double value) {
  char text[TGeneralFormatter::kBufferSize];
  return std::string(text, TGeneralFormatter::Format(value, kShownDigits, text));
}
}  // namespace

TProgressLine::TProgressLine(std::ostream& err, std::string name, long long total, TClock::time_point start,
                             std::chrono::milliseconds delay)
    : MbrErr(err), MbrName(std::move(name)), MbrTotal(total), MbrStart(start), MbrNextDraw(start + delay) {}

void TProgressLine::Update(unsigned long long bytes, TClock::time_point now) {
  // Calls made before the next drawing time return at once, so frequent updates cost only a
  // comparison.
  if (now < MbrNextDraw) return;
  MbrNextDraw = now + kRedrawInterval;
  const double seconds = std::chrono::duration<double>(now - MbrStart).count();
  const double megabytes = static_cast<double>(bytes) / kBytesPerMegabyte;
  std::string line = kClearLine;
  line += "Reading " + MbrName + ": " + Number(megabytes);
  if (MbrTotal > 0) {
    // Integer percent: 30e6 bytes of a 120e6-byte total gives 25, shown as "Reading NAME: 30 of
    // 120 MB (25%)".
    const long long percent = static_cast<long long>(bytes) * kPercent / MbrTotal;
    line += " of " + Number(static_cast<double>(MbrTotal) / kBytesPerMegabyte) + " MB (" + std::to_string(percent) + "%)";
  } else {
    line += " MB";
  }
  // No rate is shown while no time has passed, which avoids dividing by zero seconds.
  if (seconds > 0) line += ", " + Number(megabytes / seconds) + " MB/s";
  MbrErr << line << std::flush;
  MbrShown = true;
}

void TProgressLine::Erase() {
  if (!MbrShown) return;
  MbrErr << kClearLine << std::flush;
  MbrShown = false;
}
