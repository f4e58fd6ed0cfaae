/*
 * Opens a named file read-only or wraps standard input, and records whether the bytes come from a
 * regular file, its size and the file position where the input starts. Both public ways in pass
 * through the private constructor, which does that probing. The named constructor then rejects a
 * failed open or a directory. Read pulls bytes with read(2) and counts them.
 */
#include "TDescriptorSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "TFileMessages.h"

namespace {
const char* const kUnableToRead = "Unable to read ";
const int kNoDescriptor = -1;
}  // namespace

// Once the delegated constructor returns, the object counts as constructed, so a throw from this
// body runs the destructor, which closes the descriptor just opened.
TDescriptorSource::TDescriptorSource(const std::string& name)
    : TDescriptorSource(::open(name.c_str(), O_RDONLY | O_CLOEXEC), true, name) {
  if (MbrDescriptor == kNoDescriptor) throw std::string(kUnableToOpenFile) + name;
  struct stat info;
  if (::fstat(MbrDescriptor, &info) != 0 || S_ISDIR(info.st_mode)) throw std::string(kUnableToOpenFile) + name;
}

TDescriptorSource TDescriptorSource::StandardInput(const std::string& shownName) {
  return TDescriptorSource(STDIN_FILENO, false, shownName);
}

TDescriptorSource::TDescriptorSource(int descriptor, bool owned, std::string name)
    : MbrDescriptor(descriptor), MbrOwned(owned), MbrName(std::move(name)) {
  struct stat info;
  if (MbrDescriptor != kNoDescriptor && ::fstat(MbrDescriptor, &info) == 0 && S_ISREG(info.st_mode)) {
    // A file opened by name sits at 0; standard input may already be partway into a file. If lseek
    // fails, the input is not treated as regular.
    const off_t start = ::lseek(MbrDescriptor, 0, SEEK_CUR);
    MbrRegular = start >= 0;
    MbrSize = static_cast<long long>(info.st_size);
    MbrStart = start >= 0 ? static_cast<long long>(start) : 0;
  }
}

// The moved-from source is left with no descriptor, so its destructor closes nothing.
TDescriptorSource::TDescriptorSource(TDescriptorSource&& other) noexcept
    : MbrDescriptor(std::exchange(other.MbrDescriptor, kNoDescriptor)),
      MbrOwned(other.MbrOwned),
      MbrName(std::move(other.MbrName)),
      MbrRegular(other.MbrRegular),
      MbrSize(other.MbrSize),
      MbrStart(other.MbrStart),
      MbrBytesRead(other.MbrBytesRead) {}

TDescriptorSource::~TDescriptorSource() {
  if (MbrOwned && MbrDescriptor != kNoDescriptor) ::close(MbrDescriptor);
}

std::size_t TDescriptorSource::Read(char* into, std::size_t room) {
  for (;;) {
    // A return of 0 means the input has ended. EINTR is retried, and any other error throws.
    const ssize_t got = ::read(MbrDescriptor, into, room);
    if (got >= 0) {
      MbrBytesRead += got;
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) throw std::string(kUnableToRead) + MbrName;
  }
}
