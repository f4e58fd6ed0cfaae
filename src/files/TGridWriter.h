#pragma once

#include <functional>
#include <iosfwd>

struct TGridHeader;
class TMap;

// The text of the grid writers, written in one place: the six header lines of an
// ASCII grid and the value block (one row per line). Both serve two targets, so
// the stream writers and the file writers share every loop.
class TGridWriter {
 public:
  enum class TTarget {
    // The caller's stream: numbers through operator<< with whatever precision,
    // notation and fill it carries, and std::endl (newline and flush) at every
    // line end.
    CallerStream,
    // A file the writer opened itself: every number in general notation with the
    // fewest significant digits, six or more, that read back to the same double,
    // whatever the stream's settings; lines end with a plain newline, since
    // nobody sees the file before it is flushed and closed.
    OwnFile,
  };

  // The digits of a file's cells that read back bit for bit (OwnFile's rule).
  static constexpr int kRoundTrip = 0;
  // As a count of threads: as many as the machine runs at once.
  static constexpr unsigned kHardwareThreads = 0;

  // "ncols ", "nrows ", "xllcorner ", "yllcorner ", "cellsize ", "NODATA_value "
  // lines; the two corner values are right-aligned in a field of 8 characters
  // padded with the stream's fill character, and a longer text is written whole.
  static void WriteHeader(std::ostream& stream, const TGridHeader& header, TTarget target);

  // `rows` rows of `columns` cells, held row after row from the northern row, a
  // line per row, each cell followed by the separator (the last one of a row too).
  // For OwnFile, `digits` from 1 to 17 writes the cells as printf's %.<digits>g
  // instead of kRoundTrip's; CallerStream takes kRoundTrip alone, meaning the
  // stream's own settings. A finite cell whose %.<digits>g text would read back
  // as infinite is written with kRoundTrip's text instead. For OwnFile, the rows
  // are formatted on at most `threads` threads (or kHardwareThreads), the caller's
  // among them, in stretches written in order: the bytes do not depend on the
  // threads. `step`, when given, is called on the caller's thread before each
  // stretch it formats (OwnFile), so that a throw from it can stop a long write.
  static void WriteRows(std::ostream& stream, const double* cells, long rows, long columns, char separator,
                        TTarget target, int digits = kRoundTrip, unsigned threads = 1,
                        const std::function<void()>& step = nullptr);
  // The same for a map's cells from row 0. Reads the cells only, so a map without
  // axes is fine.
  static void WriteRows(std::ostream& stream, const TMap& map, char separator, TTarget target);
};
