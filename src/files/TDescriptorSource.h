#pragma once

#include <string>

#include "TByteSource.h"

// The bytes of a file opened by name, or of standard input, read with read(2) so
// that a pipe is read as it comes. The opening is the only one made of the file:
// readers that need other places in a regular file read this descriptor at
// offsets of their own. Throws the std::string "Unable to open file " +
// name when the file cannot be opened or is a directory, and "Unable to read " +
// name when a read fails.
class TDescriptorSource : public TByteSource {
 public:
  // Opens the named file; closes it when destroyed.
  explicit TDescriptorSource(const std::string& name);
  // Reads standard input, which stays open.
  static TDescriptorSource StandardInput(const std::string& shownName);

  TDescriptorSource(TDescriptorSource&& other) noexcept;
  TDescriptorSource& operator=(TDescriptorSource&&) = delete;
  TDescriptorSource(const TDescriptorSource&) = delete;
  TDescriptorSource& operator=(const TDescriptorSource&) = delete;
  ~TDescriptorSource() override;

  std::size_t Read(char* into, std::size_t room) override;

  // Whether the bytes come from a regular file, which can be opened again and split.
  bool IsRegularFile() const { return MbrRegular; }
  // The size of a regular file in bytes, or -1.
  long long Size() const { return MbrSize; }
  // The bytes read so far.
  long long BytesRead() const { return MbrBytesRead; }

  // The open descriptor, for readers that read the same opening at offsets of
  // their own (TDescriptorBuffer).
  int Descriptor() const { return MbrDescriptor; }
  // Where the input starts in a regular file: 0 for a file opened by name, the
  // file position standard input had when it was taken.
  long long Start() const { return MbrStart; }
  // The name shown in messages.
  const std::string& Name() const { return MbrName; }

 private:
  TDescriptorSource(int descriptor, bool owned, std::string name);

  int MbrDescriptor;
  bool MbrOwned;
  std::string MbrName;
  bool MbrRegular = false;
  long long MbrSize = -1;
  long long MbrStart = 0;
  long long MbrBytesRead = 0;
};
