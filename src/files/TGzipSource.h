#pragma once

#include <memory>
#include <string>

#include "TByteSource.h"

// The decompressed bytes of a gzip (or zlib) source, inflated as they are read,
// a buffer at a time: the whole input is never held. Members written one after
// another, as `cat a.gz b.gz` gives them, follow each other. A damaged or cut
// stream throws the std::string "Unable to decompress " + name + ": " + reason.
class TGzipSource : public TByteSource {
 public:
  // The two bytes every gzip member starts with.
  static constexpr unsigned char kMagic[2] = {0x1f, 0x8b};

  // `compressed` must outlive this source.
  TGzipSource(TByteSource& compressed, std::string name);
  ~TGzipSource() override;

  TGzipSource(const TGzipSource&) = delete;
  TGzipSource& operator=(const TGzipSource&) = delete;

  std::size_t Read(char* into, std::size_t room) override;

 private:
  struct TState;  // zlib's stream, kept out of this header

  [[noreturn]] void Fail(const char* reason) const;

  TByteSource& MbrCompressed;
  std::string MbrName;
  std::unique_ptr<TState> MbrState;
  std::unique_ptr<char[]> MbrInput;
  bool MbrInputEnded = false;
  bool MbrEnded = false;
};
