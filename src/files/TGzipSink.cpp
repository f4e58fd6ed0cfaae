#include "TGzipSink.h"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <new>

namespace {
const char* const kUnableToCompress = "Unable to compress ";
// Text held before it is compressed, and compressed bytes written at a time.
const std::size_t kHeldSize = std::size_t{1} << 18;
const std::size_t kCompressedSize = std::size_t{1} << 18;
// zlib's window bits for the largest window, plus 16: a gzip header and trailer
// around the deflate stream.
const int kGzipWindowBits = 15 + 16;
// zlib's default memory level (8 of 9).
const int kMemoryLevel = 8;
// The fastest level: on the text of a grid, five times as fast as zlib's default
// (level 6) for a member about 6 % larger (measured on 40 MB of 17-digit values:
// 87 against 17 MB/s, 52 against 49 % of the text).
const int kLevel = Z_BEST_SPEED;
}  // namespace

struct TGzipSink::TState {
  z_stream stream{};
};

TGzipSink::TGzipSink(std::ostream& out, std::string name)
    : MbrOut(out),
      MbrName(std::move(name)),
      MbrState(std::make_unique<TState>()),
      MbrHeld(new char[kHeldSize]),
      MbrCompressed(new char[kCompressedSize]) {
  const int status =
      deflateInit2(&MbrState->stream, kLevel, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
  if (status == Z_MEM_ERROR) throw std::bad_alloc();
  if (status != Z_OK) Fail(MbrState->stream.msg != nullptr ? MbrState->stream.msg : "zlib refused to start");
  setp(MbrHeld.get(), MbrHeld.get() + kHeldSize);
}

TGzipSink::~TGzipSink() { deflateEnd(&MbrState->stream); }

void TGzipSink::Fail(const char* reason) const {
  throw std::string(kUnableToCompress) + MbrName + ": " + reason;
}

void TGzipSink::Deflate(const char* data, std::size_t size, int flush) {
  z_stream& s = MbrState->stream;
  for (;;) {
    // zlib counts its input in uInt.
    const std::size_t now = std::min<std::size_t>(size, UINT_MAX);
    const int mode = now == size ? flush : Z_NO_FLUSH;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    s.avail_in = static_cast<uInt>(now);
    int status;
    do {
      s.next_out = reinterpret_cast<Bytef*>(MbrCompressed.get());
      s.avail_out = static_cast<uInt>(kCompressedSize);
      status = deflate(&s, mode);
      if (status == Z_STREAM_ERROR) Fail(s.msg != nullptr ? s.msg : "damaged state");
      MbrOut.write(MbrCompressed.get(), static_cast<std::streamsize>(kCompressedSize - s.avail_out));
    } while (s.avail_out == 0 || (mode == Z_FINISH && status != Z_STREAM_END));
    assert(s.avail_in == 0 && "deflate takes all its input while it has room for output");
    data += now;
    size -= now;
    if (size == 0) return;
  }
}

void TGzipSink::DeflateHeld(int flush) {
  Deflate(pbase(), static_cast<std::size_t>(pptr() - pbase()), flush);
  setp(MbrHeld.get(), MbrHeld.get() + kHeldSize);
}

TGzipSink::int_type TGzipSink::overflow(int_type c) {
  assert(!MbrFinished && "nothing is written after Finish");
  DeflateHeld(Z_NO_FLUSH);
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize TGzipSink::xsputn(const char* text, std::streamsize count) {
  assert(!MbrFinished && "nothing is written after Finish");
  const auto size = static_cast<std::size_t>(count);
  if (size <= static_cast<std::size_t>(epptr() - pptr())) {
    std::copy(text, text + size, pptr());
    pbump(static_cast<int>(count));
    return count;
  }
  // A long text goes to zlib straight from the caller, after what is held.
  DeflateHeld(Z_NO_FLUSH);
  Deflate(text, size, Z_NO_FLUSH);
  return count;
}

void TGzipSink::Finish() {
  if (MbrFinished) return;
  DeflateHeld(Z_FINISH);
  MbrFinished = true;
}
