#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TCellCensus.h"
#include "TGridFileCensus.h"

class TGridInput;

// The census of one grid input of gridcensus: a file by name, or standard input
// for "-", plain or gzip-compressed.
//
// A plain regular file is counted first exactly as gridtally counts it
// (TGridFileCensus: the canonical header, two parts on two threads for a large
// file). When that refuses the file, the input is read once from the front with
// the header variants and cell forms of TGridDialect; so is every other input.
// Faults are thrown as std::string "NAME:LINE: what was found". With `strict`,
// only the canonical header and cell forms are read, and faults are gridtally's
// own messages.
class TInputCensus {
 public:
  // The name of standard input on the command line, and in messages.
  static constexpr const char* kStandardInput = "-";
  static constexpr const char* kStandardInputShown = "standard input";

  // Reads and counts the input. `onRead`, when given, is called as the input is
  // read with the bytes of it read so far (as stored, compressed or not).
  TInputCensus(const std::string& name, bool strict, const std::function<void(unsigned long long)>& onRead);
  ~TInputCensus();

  TInputCensus(const TInputCensus&) = delete;
  TInputCensus& operator=(const TInputCensus&) = delete;

  long long Cells() const { return MbrCells; }
  // The width and height of a cell.
  double CellArea() const { return MbrDx * MbrDy; }
  // Whether the header names a no-data value, and the value.
  bool HasNoData() const { return MbrHasNoData; }
  double NoData() const { return MbrNoData; }

  // The NaN cells, which the walk leaves out.
  long NaNCount() const;

  // Calls visit(value, count) for every distinct value but NaN, in ascending
  // order; 0 and -0 are one value, named by the first in column-major order.
  // Consumes the census.
  template <class Visit>
  void ForEachAscending(Visit&& visit) {
    if (MbrCanonical) return MbrCanonical->ForEachAscending(visit);
    if (MbrParts) return MbrParts->ForEachAscending(visit);
    MbrValues->ForEachAscending(visit);
  }

  // The census of a plain file read in parts (TGridFileCensus), or null for an
  // input read once from the front.
  TGridFileCensus* FileCensus() { return MbrCanonical ? MbrCanonical.get() : MbrParts.get(); }
  // The census of an input read once from the front, or null.
  TCellCensus* OnePassCensus() { return FileCensus() == nullptr ? MbrValues.get() : nullptr; }

 private:
  std::unique_ptr<TGridInput> MbrInput;
  std::unique_ptr<TGridFileCensus> MbrCanonical;
  // The census of a plain file of another header, read in parts.
  std::unique_ptr<TGridFileCensus> MbrParts;
  std::unique_ptr<TCellCensus> MbrValues;
  long long MbrCells = 0;
  double MbrDx = 0;
  double MbrDy = 0;
  bool MbrHasNoData = false;
  double MbrNoData = 0;
};
