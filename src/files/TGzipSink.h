#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

// A stream buffer that compresses what is written through it into one gzip
// member (zlib's deflate at its fastest level) and passes the compressed bytes
// on to a stream, a buffer at a time: the whole text is never held. Finish ends
// the member; without it the member is cut short. zlib's failures throw
// std::bad_alloc or the std::string "Unable to compress " + name + ": " + reason;
// the stream's own failures show in its state, as its writes' do.
class TGzipSink : public std::streambuf {
 public:
  // `out` must outlive this buffer.
  TGzipSink(std::ostream& out, std::string name);
  ~TGzipSink() override;

  TGzipSink(const TGzipSink&) = delete;
  TGzipSink& operator=(const TGzipSink&) = delete;

  // Compresses what is left and ends the member; nothing may be written after.
  void Finish();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;

 private:
  struct TState;  // zlib's stream, kept out of this header

  // Compresses `size` bytes at `data` with zlib's flush mode `flush` and writes
  // what comes out.
  void Deflate(const char* data, std::size_t size, int flush);
  // Compresses the bytes held in the put area and empties it.
  void DeflateHeld(int flush);
  [[noreturn]] void Fail(const char* reason) const;

  std::ostream& MbrOut;
  std::string MbrName;
  std::unique_ptr<TState> MbrState;
  std::unique_ptr<char[]> MbrHeld;  // the put area: text not yet compressed
  std::unique_ptr<char[]> MbrCompressed;
  bool MbrFinished = false;
};
