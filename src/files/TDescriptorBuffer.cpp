/*
 * A std::streambuf that reads a descriptor's bytes through one buffer of kBufferSize. MbrNext
 * counts the bytes past MbrFile.Start() up to the end of those already taken into the buffer. A
 * regular file is read with pread at Start() + MbrNext, so seeking only moves MbrNext or the get
 * pointer. Any other descriptor is read in order and cannot seek.
 */
#include "TDescriptorBuffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>

#include "TDescriptorSource.h"

namespace {
const char* const kUnableToRead = "Unable to read ";
// The -1 offset is the failure result that streambuf's seek functions return.
const TDescriptorBuffer::pos_type kNoPosition = TDescriptorBuffer::pos_type(TDescriptorBuffer::off_type(-1));
}  // namespace

TDescriptorBuffer::TDescriptorBuffer(const TDescriptorSource& file)
    : MbrFile(file), MbrBuffer(new char[kBufferSize]) {
  // An empty get area makes the first read call underflow.
  setg(MbrBuffer.get(), MbrBuffer.get(), MbrBuffer.get());
}

TDescriptorBuffer::~TDescriptorBuffer() = default;

TDescriptorBuffer::int_type TDescriptorBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  char* const start = MbrBuffer.get();
  for (;;) {
    const ssize_t got = MbrFile.IsRegularFile()
                            ? ::pread(MbrFile.Descriptor(), start, kBufferSize, MbrFile.Start() + MbrNext)
                            : ::read(MbrFile.Descriptor(), start, kBufferSize);
    if (got > 0) {
      MbrNext += got;
      setg(start, start, start + got);
      return traits_type::to_int_type(*gptr());
    }
    if (got == 0) return traits_type::eof();
    // A read cut short by a signal is retried; any other failure throws the file's name as a
    // std::string.
    if (errno != EINTR) throw std::string(kUnableToRead) + MbrFile.Name();
  }
}

TDescriptorBuffer::pos_type TDescriptorBuffer::seekoff(off_type offset, std::ios_base::seekdir from,
                                                       std::ios_base::openmode which) {
  if (!MbrFile.IsRegularFile() || (which & std::ios_base::in) == 0) return kNoPosition;
  long long base = 0;
  if (from == std::ios_base::cur) {
    // The stream position is MbrNext less the bytes not yet consumed: MbrNext 8192 with 100 unread
    // gives 8092.
    base = MbrNext - (egptr() - gptr());
  } else if (from == std::ios_base::end) {
    struct stat info;
    if (::fstat(MbrFile.Descriptor(), &info) != 0) return kNoPosition;
    base = static_cast<long long>(info.st_size) - MbrFile.Start();
  }
  if (from == std::ios_base::cur && offset == 0) return pos_type(off_type(base));
  return seekpos(pos_type(off_type(base + offset)), which);
}

TDescriptorBuffer::pos_type TDescriptorBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  const long long target = static_cast<long long>(off_type(position));
  if (!MbrFile.IsRegularFile() || (which & std::ios_base::in) == 0 || target < 0) return kNoPosition;
  // A place inside the bytes at hand is reached without reading again.
  const long long windowStart = MbrNext - (egptr() - eback());
  // With bytes 4096 to 8191 held (MbrNext 8192), target 5000 moves the get pointer 904 bytes in;
  // target 8192 leaves nothing unread.
  if (target >= windowStart && target <= MbrNext) {
    setg(eback(), eback() + (target - windowStart), egptr());
  } else {
    MbrNext = target;
    // An empty get area makes the next underflow pread from the target.
    setg(MbrBuffer.get(), MbrBuffer.get(), MbrBuffer.get());
  }
  assert(MbrNext - (egptr() - gptr()) == target);
  return position;
}
