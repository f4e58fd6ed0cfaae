#pragma once

#include <cstddef>

// A source of bytes read front to back once: a file, a pipe, or the decompressed
// bytes of another source. Read may return fewer bytes than asked for; it returns
// 0 only at the end. Failures are thrown as std::string.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  virtual std::size_t Read(char* into, std::size_t room) = 0;
};
