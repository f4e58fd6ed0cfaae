#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "TGridHeader.h"

class TByteSource;
class TGridInput;
class TGridScanner;
struct TGridFault;

// An ESRI ASCII grid's cells held in the caller's memory: one contiguous block of
// doubles, row by row from the northern row (the file's order), each row from
// west to east, so cell (row, column) is block[row * ncols + column]. Nothing is
// built between the file and the block: no map, no copy of the text.
//
// Failures: a fault of the grid's text is thrown as a TGridFault (TGridFault.h),
// with its kind, the line it stands on (from 1) and, for a cell, its place;
// What() says what was found. A file that cannot be opened throws the
// std::string "Unable to open file " + name, a read that fails "Unable to read "
// + name, damaged gzip data "Unable to decompress " + name + ": " + reason, and a
// caller's byte source its own failures. A failed allocation throws
// std::bad_alloc.
class TGridCells {
 public:
  // Which headers the reader takes.
  enum class THeaderForm {
    // Every variant that gridcensus reads (TARCGISFileTools::LoadARCGISFileVariant
    // lists them): keys in any case and order, comments, dx and dy, centres, no
    // corner or no no-data value; cells may also be nan and inf.
    Variants,
    // The six canonical key lines alone, and decimal cells (the strict reader,
    // TARCGISFileTools::LoadARCGISFile).
    Canonical,
  };

  // The name that stands for standard input.
  static constexpr const char* kStandardInput = "-";
  // The thread count that stands for the threads the machine runs at once.
  static constexpr unsigned kHardwareThreads = 0;

  // Reads a grid in two steps: the header when made, then the cells, a block of
  // rows at a time, into memory the caller holds. The input is streamed and never
  // held whole; gzip is decompressed as it is read (a name ending in ".gz", or
  // bytes that start with gzip's magic).
  class TReader {
   public:
    // Opens the named file, or standard input for kStandardInput, and reads the
    // header. `onRead`, when given, is called on the caller's thread after each
    // chunk of the input is read with a count of the bytes read so far (as
    // stored); it may throw to stop the reading, and the throw passes through to
    // the caller. A plain (not compressed) regular file whose cells are all read
    // in one ReadRows is read in parts at once, on up to `threads` threads, each
    // part straight into its own rows.
    explicit TReader(const std::string& fileName, THeaderForm form = THeaderForm::Variants,
                     std::function<void(unsigned long long)> onRead = nullptr,
                     unsigned threads = kHardwareThreads);
    // Reads the caller's source, which must outlive the reader, named `shownName`
    // in messages.
    TReader(TByteSource& source, const std::string& shownName, THeaderForm form = THeaderForm::Variants,
            std::function<void(unsigned long long)> onRead = nullptr);
    ~TReader();
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    // The header, in canonical form and as read.
    const TGridHeader& Header() const { return MbrHeader; }

    // Reads the next `rows` rows into `cells`, which holds rows * ncols doubles:
    // the next rows * ncols cells, which start mid-row after a ReadCells that
    // ended there. Rows past the last one throw "Rows are out of range in
    // TGridCells::TReader::ReadRows"; after any failure the reader is spent and
    // throws "The reader has failed in TGridCells::TReader::ReadRows". Cells are
    // read as the form's reader reads them; an input that ends early throws the
    // fault of the first missing cell. What follows the last cell is not read.
    void ReadRows(double* cells, long rows);
    // The same for the next `count` cells in file order, which need not make
    // whole rows: a caller's block can stay small however long the rows are.
    // Cells past the last one throw "Cells are out of range in
    // TGridCells::TReader::ReadCells"; a spent reader throws "The reader has
    // failed in TGridCells::TReader::ReadCells".
    void ReadCells(double* cells, long long count);
    // The whole rows read so far.
    long RowsRead() const { return MbrHeader.ncols == 0 ? 0 : static_cast<long>(MbrCellsRead / MbrHeader.ncols); }
    // The cells read so far.
    long long CellsRead() const { return MbrCellsRead; }

    // Whether the input may hold every cell the header declares: false only for a
    // plain file too short for them, since every cell but the last takes two bytes
    // at least (a digit and a blank). Reading such a file only finds where it
    // ends, so a caller that would allocate for all the cells may read a few rows
    // at a time instead, to meet that fault without the allocation.
    bool MayHoldAllCells() const;

   private:
    void Start(THeaderForm form, std::function<void(unsigned long long)> onRead);
    // Sets the line of a fault met while reading from the chunk buffer.
    void PlaceFault(TGridFault& fault, long long cellsRead);
    // Reads the next `count` cells, which the caller has checked are left.
    void ReadNext(double* cells, long long count);
    // Reads every cell of a plain regular file in parts.
    void ReadInParts(double* cells);

    std::unique_ptr<TGridInput> MbrInput;
    std::unique_ptr<std::istream> MbrStream;
    std::unique_ptr<TGridScanner> MbrScanner;
    TGridHeader MbrHeader;
    THeaderForm MbrForm = THeaderForm::Variants;
    // The first cell's token and line, which the reading of variant headers takes.
    std::string MbrFirstCell;
    long long MbrFirstCellLine = 0;
    // Where the cells start in the text: the first cell's token, or what follows
    // the header.
    long long MbrCellsStart = 0;
    long long MbrCellsRead = 0;
    bool MbrFailed = false;
    std::function<void(unsigned long long)> MbrOnRead;
    unsigned MbrThreads = kHardwareThreads;
  };

  // Writes the grid whose header and cells are given (cells as above) to the named
  // file, truncating it, in the layout of TARCGISFileTools::WriteARCGISFile: the
  // six canonical header lines, with the header's numbers written to read back
  // bit for bit, then a line per row, each cell followed by a blank. Cells are
  // written with the fewest significant digits, six or more, that read back bit
  // for bit (kRoundTrip), or as printf's %.<digits>g for `digits` from 1 to 17. A
  // header without a no-data value is written with -9999. Throws "Cell sides
  // differ in TGridCells::Write" for a header whose dx and dy differ, "The cell
  // size is not finite and above 0 in TGridCells::Write", "The corner is not
  // finite in TGridCells::Write" (no reader would read such a header back) and
  // "Digits are out of range in TGridCells::Write" before anything is written, the
  // std::string "Unable to open file " + name, and "Unable to write file " + name
  // for a failed write or close. A file whose name ends in ".gz" is written as
  // one gzip member, as the readers read it back (and gzip, and numpy). `step`,
  // when given, is called on the caller's thread between stretches of rows, so
  // that a throw from it can stop a long write; the file is then cut short.
  static constexpr int kRoundTrip = 0;
  static void Write(const TGridHeader& header, const double* cells, const std::string& fileName,
                    int digits = kRoundTrip, const std::function<void()>& step = nullptr);
};
