#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TGridFileCensus.h"
#include "TGridHeader.h"
#include "TMergedCensus.h"

class TByteSource;
class TGridInput;

// The census of one grid input of gridcensus: a file by name, or standard input
// for "-", or a caller's source of bytes, plain or gzip-compressed. The input is
// opened once.
//
// The header is read once: with the header variants of TGridDialect, or with
// `strict` the canonical header alone. The cells of a plain regular file are then
// read again through the same opening from where the header ended, in parts on
// several threads for a large file (TGridFileCensus); any other input is read on from
// the header once, front to back. Cells are read by TLenientCellRule, which also
// reads "nan" and "inf", or with `strict` by the canonical rule. A fault of the
// text is thrown as a TGridFault that, unless `strict`, knows its line.
class TInputCensus {
 public:
  // The name of standard input on the command line, and in messages.
  static constexpr const char* kStandardInput = "-";
  static constexpr const char* kStandardInputShown = "standard input";

  // Reads and counts the input. `onRead`, when given, is called as the input is
  // read with the bytes of it read so far (as stored, compressed or not). The
  // census reads and sorts on at most `threads` threads, the caller's among them.
  TInputCensus(const std::string& name, bool strict, const std::function<void(unsigned long long)>& onRead,
               unsigned threads);
  // The same for the caller's source, which must outlive the census, named
  // `shownName` in messages; it is read once from the front.
  TInputCensus(TByteSource& source, const std::string& shownName, bool strict,
               const std::function<void(unsigned long long)>& onRead, unsigned threads);
  ~TInputCensus();

  TInputCensus(const TInputCensus&) = delete;
  TInputCensus& operator=(const TInputCensus&) = delete;

  long long Cells() const { return MbrCells; }
  // The header, in canonical form and as read.
  const TGridHeader& Header() const { return MbrHeader; }
  // The width and height of a cell.
  double CellArea() const { return MbrHeader.dx * MbrHeader.dy; }
  // Whether the header names a no-data value, and the value.
  bool HasNoData() const { return MbrHeader.hasNoData; }
  double NoData() const { return MbrHeader.nodata; }

  // The NaN cells, which the walk leaves out.
  long NaNCount() const;

  // Calls visit(value, count) for every distinct value but NaN, in ascending
  // order; 0 and -0 are one value, named by the first in column-major order.
  // Consumes the census.
  template <class Visit>
  void ForEachAscending(Visit&& visit) {
    Census().ForEachAscending(visit);
  }

  // The census: of a plain file read in parts (TGridFileCensus), or of an input
  // read once from the front, in one part.
  TMergedCensus& Census() { return MbrParts ? *MbrParts : *MbrValues; }

 private:
  // Reads the header and counts the cells of MbrInput.
  void Count(bool strict, const std::function<void(unsigned long long)>& onRead, unsigned threads);

  std::unique_ptr<TGridInput> MbrInput;
  // The census of a plain regular file, read in parts.
  std::unique_ptr<TGridFileCensus> MbrParts;
  // Otherwise the census of the input read from the front, or of a grid without
  // cells; exactly one of the two is made.
  std::unique_ptr<TMergedCensus> MbrValues;
  TGridHeader MbrHeader;
  long long MbrCells = 0;
};
