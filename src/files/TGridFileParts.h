#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <string>

#include "TDescriptorBuffer.h"
#include "TGridFault.h"
#include "TGridHeader.h"
#include "TGridScanner.h"

class TDescriptorSource;

// A grid file read in one part, or in two parts at once. Both parts read the one
// opening of the file they are given, each through a buffer of its own at its
// own offsets, so no name is ever opened again and the second part reads the very
// bytes the first does. The first part is read by the scanner that read the
// header. The second first counts the tokens before its part, so that its cells
// get their places in the grid and it stops where the grid stops. The file must
// stay unchanged while it is read, and the parts must meet exactly: where the
// first stopped, the second began.
class TGridFileParts {
 public:
  // Files with fewer bytes of cells than this are read in one part.
  static constexpr long long kTwoPartMinBytes = 1LL << 23;
  // Lets the file's size choose the split.
  static constexpr long long kAutomaticSplit = -1;
  // The first part's share of the cells' bytes. It is the larger part, since the
  // second opening also counts the tokens of the first.
  static constexpr double kFirstPartShare = 0.53;

  // Cells [first, last) of the grid read by one scanner.
  class TPart {
   public:
    ~TPart();
    TPart(const TPart&) = delete;
    TPart& operator=(const TPart&) = delete;

    long long FirstCell() const { return MbrFirst; }

    // Calls sink(text, length, place) for each cell token of the part, in file
    // order; returns the index of the first cell not read: the end of the grid, or
    // the first cell of the next part. A fault of the scanner or the sink is a
    // TGridFault that gets its offset in the input.
    template <class Sink>
    long long Read(Sink&& sink) {
      try {
        return MbrScanner->ReadCellRange(MbrNcols, MbrFirst, MbrLast, MbrStop, sink);
      } catch (TGridFault& fault) {
        // The scanner stands at or just after the token at fault.
        fault.offset = MbrScannerStart + MbrScanner->Consumed();
        throw;
      }
    }

    // Calls onRead(bytes) each time more of the part's opening is taken in.
    void OnRead(std::function<void(unsigned long long)> onRead) { MbrScanner->OnRead(std::move(onRead)); }

   private:
    friend class TGridFileParts;
    TPart() = default;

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
  // input starts. `split` is the byte offset where the second part starts (its
  // first token is the first that starts there or later), or kAutomaticSplit; a
  // split beyond the end reads the file in one part. `file` must outlive the parts.
  explicit TGridFileParts(const TDescriptorSource& file, long long split = kAutomaticSplit);
  // The same for a file whose header was read by another reader: its cells, of
  // the header's size, start `cellsStart` bytes into the input.
  TGridFileParts(const TDescriptorSource& file, const TGridHeader& header, long long cellsStart,
                 long long split = kAutomaticSplit);
  ~TGridFileParts();

  const TGridHeader& Header() const { return MbrHeader; }
  bool TwoParts() const { return MbrTwoParts; }

  // The first part; the whole grid when there is one part.
  TPart& First() { return *MbrFirst; }

  // Moves a second reader of the file to the second part's first cell, calling
  // onRead(bytes) as it reads, with the bytes taken in beyond the split. May be
  // called on another thread while the first part is read. Throws the std::string
  // "The file changed while it was read: " + name when the file's size or time
  // of change is no longer what it was when the parts were made.
  std::unique_ptr<TPart> OpenSecond(const std::function<void(unsigned long long)>& onRead) const;

  // Throws the same when the first part did not stop where the second began.
  void CheckJoin(long long firstReached, const TPart& second) const;

 private:
  struct TIdentity;

  // A reader of the file, `offset` bytes into the input.
  std::unique_ptr<TPart> NewPart(long long offset) const;
  // Decides where the second part starts, for cells from `cellsStart`.
  void Divide(long long cellsStart, long long split);

  const TDescriptorSource& MbrFile;
  std::unique_ptr<TIdentity> MbrIdentity;
  std::unique_ptr<TPart> MbrFirst;
  TGridHeader MbrHeader;
  // Where the first part's scanner started reading, and where the cells start.
  long long MbrBase = 0;
  long long MbrCellsStart = 0;
  long long MbrSplit = 0;
  bool MbrTwoParts = false;
};
