#pragma once

#include <cstddef>
#include <memory>
#include <streambuf>
#include <string>

class TDescriptorSource;

// A stream buffer over a file already open, read through its descriptor. A
// regular file is read with pread(2) from an offset of the buffer's own, so any
// number of buffers share one opening, each at its own place, and none moves or
// depends on the descriptor's file position; offsets count from where the input
// starts in the file (TDescriptorSource::Start). Any other file (a pipe, a
// device) is read front to back with read(2) and cannot seek. A failed read
// throws the std::string "Unable to read " + the file's name.
class TDescriptorBuffer : public std::streambuf {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

  // `file` must outlive the buffer.
  explicit TDescriptorBuffer(const TDescriptorSource& file);
  ~TDescriptorBuffer() override;

  TDescriptorBuffer(const TDescriptorBuffer&) = delete;
  TDescriptorBuffer& operator=(const TDescriptorBuffer&) = delete;

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  const TDescriptorSource& MbrFile;
  std::unique_ptr<char[]> MbrBuffer;
  // The input offset of the byte after the get area.
  long long MbrNext = 0;
};
