#pragma once

#include <cassert>
#include <memory>
#include <string>

#include "TChunkBuffer.h"
#include "TDescriptorSource.h"

class TGzipSource;
struct TGridFault;
class TPrefixSource;

// The text of one grid input, a file by name, standard input or a caller's source
// of bytes, ready to be read once from the front: decompressed as it is read when the name ends in ".gz" or
// the bytes start with gzip's magic, and read in large chunks whose lines are
// counted (TChunkBuffer). Throws the std::string "Unable to open file " + name;
// reading throws the sources' std::string failures.
class TGridInput {
 public:
  // Opens the named file.
  explicit TGridInput(const std::string& name);
  // Whether a file of this name is gzip by its name: it ends in ".gz".
  static bool NamedAsGzip(const std::string& name);
  // Reads standard input, shown in messages as `shownName`.
  static std::unique_ptr<TGridInput> StandardInput(const std::string& shownName);
  // Reads the caller's source, which must outlive the input, shown in messages as
  // `shownName`. Gzip is told by the magic alone: the name of a caller's source
  // may end in ".gz" while its bytes are already inflated.
  TGridInput(TByteSource& source, const std::string& shownName);
  ~TGridInput();

  TGridInput(const TGridInput&) = delete;
  TGridInput& operator=(const TGridInput&) = delete;

  TChunkBuffer& Text() { return *MbrText; }
  // Whether the text is the bytes of a regular file as they stand, which can be
  // opened again at any offset.
  bool IsPlainRegularFile() const { return MbrDescriptor && MbrDescriptor->IsRegularFile() && MbrGzip == nullptr; }
  // The size of the file as stored (compressed or not), or -1 for a pipe or a
  // caller's source.
  long long StoredSize() const { return MbrDescriptor ? MbrDescriptor->Size() : -1; }
  // The opening of the input, which readers of other places in a plain regular
  // file read again at offsets of their own (TDescriptorBuffer).
  const TDescriptorSource& Source() const {
    assert(MbrDescriptor && "only a file or standard input has an opening");
    return *MbrDescriptor;
  }
  // The bytes of the stored input read so far.
  long long StoredBytesRead() const { return MbrDescriptor ? MbrDescriptor->BytesRead() : MbrStoredBytesRead; }

  // Places a fault met by a scanner that read the text from the front, once that
  // scanner is gone and so has handed its place back to the text: at the next
  // byte, on that byte's line, or for an early end on the last line that holds
  // more than white space. `heldLine`, when not 0, is the line of the first cell's
  // token that the header's reader held apart, and the fault is that token's. A
  // fault whose reader told its line keeps it.
  void PlaceFault(TGridFault& fault, long long heldLine);

 private:
  class TCountedSource;

  TGridInput(std::unique_ptr<TDescriptorSource> descriptor, const std::string& name, bool gzipByName);
  // Reads `stored`, the descriptor's bytes or those a caller's source counts.
  void Open(TByteSource& stored, const std::string& name, bool gzipByName);

  // The opening of a file or of standard input; null for a caller's source,
  // whose bytes are counted on the way through.
  std::unique_ptr<TDescriptorSource> MbrDescriptor;
  std::unique_ptr<TCountedSource> MbrCounted;
  long long MbrStoredBytesRead = 0;
  std::unique_ptr<TPrefixSource> MbrPrefix;
  std::unique_ptr<TGzipSource> MbrGzip;
  std::unique_ptr<TChunkBuffer> MbrText;
};
