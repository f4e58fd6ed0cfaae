#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TDescriptorBuffer.h"
#include "TGridFault.h"
#include "TGridHeader.h"
#include "TGridScanner.h"

class TDescriptorSource;

// A grid file read in one part, or in several parts at once. Every part reads
// the one opening of the file it is given, each through a buffer of its own at
// its own offsets, so no name is ever opened again and each part reads the very
// bytes the others do. The first part is read by the scanner that read the header.
// Each other first counts the tokens before its part, so that its cells get their
// places in the grid and it stops where the grid stops. The file must stay
// unchanged while it is read, and the parts must meet exactly: where one stopped,
// the next began.
class TGridFileParts {
 public:
  // Where the cells are cut into parts.
  struct TPartition {
    // At most `threads` parts, as many as the file's size allows: a part has at
    // least kMinPartBytes of cells, and a file that is not regular has one.
    static TPartition Automatic(unsigned threads) { return TPartition{threads, {}}; }
    // A part starting at each of the byte offsets (its first token is the first
    // that starts there or later), after the one that starts with the cells; an
    // offset at or beyond the end starts no part.
    static TPartition At(std::vector<long long> starts) { return TPartition{0, std::move(starts)}; }

    unsigned threads;
    std::vector<long long> starts;
  };

  // The least bytes of cells of a part when the file's size chooses the parts:
  // a file with fewer than twice as many is read in one part.
  static constexpr long long kMinPartBytes = 1LL << 22;
  // A part other than the first counts the tokens before it, which costs this
  // share of the time of counting its own bytes; parts end at once when each is
  // shorter than the one before by that share of what lies before it. Measured on
  // two parts, which ended at once when the first held 53% of the bytes:
  // 0.53 = 1 / (2 - kSkipCost).
  static constexpr double kSkipCost = 2 - 1 / 0.53;

  // Cells [first, last) of the grid read by one scanner.
  class TPart {
   public:
    ~TPart();
    TPart(const TPart&) = delete;
    TPart& operator=(const TPart&) = delete;

    long long FirstCell() const { return MbrFirst; }

    // Calls the part's onRead again with the bytes it has read (TGridScanner::ReportRead).
    void ReportRead() const { MbrScanner->ReportRead(); }

    // Calls sink(text, length, place) for each cell token of the part, in file
    // order; returns the index of the first cell not read: the end of the grid, or
    // the first cell of the next part. A fault of the scanner or the sink is a
    // TGridFault that gets its offset in the input.
    template <class Sink>
    long long Read(Sink&& sink) {
      return Placed([&] { return MbrScanner->ReadCellRange(MbrNcols, MbrFirst, MbrLast, MbrStop, sink); });
    }

    // The same with blocks of text offered to readBlock first (TGridScanner::ReadBlockRange).
    template <class ReadBlock, class Sink>
    long long ReadBlocks(ReadBlock&& readBlock, Sink&& sink) {
      return Placed([&] { return MbrScanner->ReadBlockRange(MbrNcols, MbrFirst, MbrLast, MbrStop, readBlock, sink); });
    }

    // The same with the part's values stored in order from out[0], fresh memory
    // (TGridScanner::ReadDecimalRange).
    long long ReadDecimals(double* out, TGridScanner::TCellParse rule) {
      return Placed([&] {
        return MbrScanner->ReadDecimalRange(MbrNcols, MbrFirst, MbrLast, MbrStop, out, rule,
                                            TGridScanner::TOutMemory::Fresh);
      });
    }

   private:
    friend class TGridFileParts;
    TPart() = default;

    // Runs a reading of the scanner; a TGridFault gets its offset in the input.
    template <class Reading>
    long long Placed(Reading&& reading) {
      try {
        return reading();
      } catch (TGridFault& fault) {
        // The scanner stands at or just after the token at fault.
        fault.offset = MbrScannerStart + MbrScanner->Consumed();
        throw;
      }
    }

    // Declared before the scanner that reads them.
    std::unique_ptr<TDescriptorBuffer> MbrBuffer;
    std::unique_ptr<std::istream> MbrStream;
    std::unique_ptr<TGridScanner> MbrScanner;
    long MbrNcols = 0;
    long long MbrFirst = 0;
    long long MbrLast = 0;
    long long MbrStop = TGridScanner::kNoStop;
    // Where in the input the scanner started.
    long long MbrScannerStart = 0;
  };

  // Reads the header of the open file (the reader's messages) from where its
  // input starts. `file` must outlive the parts.
  TGridFileParts(const TDescriptorSource& file, const TPartition& partition);
  // The same for a file whose header was read by another reader: its cells, of
  // the header's size, start `cellsStart` bytes into the input.
  TGridFileParts(const TDescriptorSource& file, const TGridHeader& header, long long cellsStart,
                 const TPartition& partition);
  ~TGridFileParts();

  const TGridHeader& Header() const { return MbrHeader; }
  std::size_t Parts() const { return MbrStarts.size(); }

  // Hands out part `index`, once, with a reader moved to its first cell that calls
  // onRead(bytes) as it reads, with the bytes taken in from the part's start (from
  // the start of the input for the first). The first part is the reader that read
  // the header; the others may be opened on other threads at once. Throws the
  // std::string "The file changed while it was read: " + name when the file's size
  // or time of change is no longer what it was when the parts were made.
  std::unique_ptr<TPart> Open(std::size_t index, std::function<void(unsigned long long)> onRead);

  // Throws the same when a part did not stop where the next began: `reached` is
  // what Read of the part before `next` returned.
  void CheckJoin(long long reached, const TPart& next) const;

  // Reads every part at once, each on a task of its own (TTaskGroup), the first on
  // the caller's thread: readPart(index, part) reads the part handed out, opened,
  // and returns what its Read returned; then checks that the parts joined.
  // onRead(bytes), when given, is called from the first part's reading, on the
  // caller's thread, with the bytes all the parts have taken in. A failure is the
  // one a reading from start to end would meet first: the parts after a part that
  // failed stop, those before it go on, since one of them may fail first in file
  // order.
  void ReadAll(const std::function<void(unsigned long long)>& onRead,
               const std::function<long long(std::size_t, TPart&)>& readPart);

 private:
  struct TIdentity;

  // A reader of the file, `offset` bytes into the input.
  std::unique_ptr<TPart> NewPart(long long offset) const;
  // Decides where the parts start, for cells from `cellsStart`.
  void Divide(long long cellsStart, const TPartition& partition);

  const TDescriptorSource& MbrFile;
  std::unique_ptr<TIdentity> MbrIdentity;
  // The reader that read the header, until the first part is handed out.
  std::unique_ptr<TPart> MbrHeaderReader;
  TGridHeader MbrHeader;
  // Where the first part's scanner started reading, and where the cells start.
  long long MbrBase = 0;
  long long MbrCellsStart = 0;
  // Where each part starts, in the input, ascending; the first at the cells.
  std::vector<long long> MbrStarts;
};
