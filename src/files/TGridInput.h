#pragma once

#include <memory>
#include <string>

#include "TChunkBuffer.h"
#include "TDescriptorSource.h"

class TGzipSource;
class TPrefixSource;

// The text of one grid input, a file by name or standard input, ready to be read
// once from the front: decompressed as it is read when the name ends in ".gz" or
// the bytes start with gzip's magic, and read in large chunks whose lines are
// counted (TChunkBuffer). Throws the std::string "Unable to open file " + name;
// reading throws the sources' std::string failures.
class TGridInput {
 public:
  // Opens the named file.
  explicit TGridInput(const std::string& name);
  // Reads standard input, shown in messages as `shownName`.
  static std::unique_ptr<TGridInput> StandardInput(const std::string& shownName);
  ~TGridInput();

  TGridInput(const TGridInput&) = delete;
  TGridInput& operator=(const TGridInput&) = delete;

  TChunkBuffer& Text() { return *MbrText; }
  // Whether the text is the bytes of a regular file as they stand, which can be
  // opened again at any offset.
  bool IsPlainRegularFile() const { return MbrDescriptor.IsRegularFile() && MbrGzip == nullptr; }
  // The size of the file as stored (compressed or not), or -1 for a pipe.
  long long StoredSize() const { return MbrDescriptor.Size(); }
  // The opening of the input, which readers of other places in a plain regular
  // file read again at offsets of their own (TDescriptorBuffer).
  const TDescriptorSource& Source() const { return MbrDescriptor; }
  // The bytes of the stored input read so far.
  long long StoredBytesRead() const { return MbrDescriptor.BytesRead(); }

 private:
  TGridInput(TDescriptorSource descriptor, const std::string& name, bool gzipByName);

  TDescriptorSource MbrDescriptor;
  std::unique_ptr<TPrefixSource> MbrPrefix;
  std::unique_ptr<TGzipSource> MbrGzip;
  std::unique_ptr<TChunkBuffer> MbrText;
};
