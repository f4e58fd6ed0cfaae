#include "TGzipSource.h"

#include <zlib.h>

#include <climits>
#include <new>

namespace {
const char* const kUnableToDecompress = "Unable to decompress ";
const char* const kCutShort = "the compressed data end too early";
// Compressed bytes read at a time.
const std::size_t kInputSize = std::size_t{1} << 16;
// zlib's window bits for the largest window, plus 32: a gzip or zlib header is
// recognised by itself.
const int kAnyHeaderWindowBits = 15 + 32;
}  // namespace

struct TGzipSource::TState {
  z_stream stream{};
};

TGzipSource::TGzipSource(TByteSource& compressed, std::string name)
    : MbrCompressed(compressed),
      MbrName(std::move(name)),
      MbrState(std::make_unique<TState>()),
      MbrInput(new char[kInputSize]) {
  const int status = inflateInit2(&MbrState->stream, kAnyHeaderWindowBits);
  if (status == Z_MEM_ERROR) throw std::bad_alloc();
  if (status != Z_OK) Fail(MbrState->stream.msg != nullptr ? MbrState->stream.msg : "zlib refused to start");
}

TGzipSource::~TGzipSource() { inflateEnd(&MbrState->stream); }

void TGzipSource::Fail(const char* reason) const {
  throw std::string(kUnableToDecompress) + MbrName + ": " + reason;
}

std::size_t TGzipSource::Read(char* into, std::size_t room) {
  z_stream& s = MbrState->stream;
  if (MbrEnded || room == 0) return 0;
  const auto asked = static_cast<uInt>(room > UINT_MAX ? UINT_MAX : room);
  s.next_out = reinterpret_cast<Bytef*>(into);
  s.avail_out = asked;
  // Until some bytes come out: a call that returns 0 would read as the end.
  while (s.avail_out == asked) {
    if (s.avail_in == 0 && !MbrInputEnded) {
      const std::size_t got = MbrCompressed.Read(MbrInput.get(), kInputSize);
      if (got == 0) {
        MbrInputEnded = true;
      } else {
        s.next_in = reinterpret_cast<Bytef*>(MbrInput.get());
        s.avail_in = static_cast<uInt>(got);
      }
    }
    if (s.avail_in == 0 && MbrInputEnded) Fail(kCutShort);
    const int status = inflate(&s, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      // Another member may follow; only the end of the input ends the data.
      if (s.avail_in == 0) {
        const std::size_t got = MbrCompressed.Read(MbrInput.get(), kInputSize);
        if (got == 0) {
          MbrEnded = true;
          break;
        }
        s.next_in = reinterpret_cast<Bytef*>(MbrInput.get());
        s.avail_in = static_cast<uInt>(got);
      }
      if (inflateReset(&s) != Z_OK) Fail(kCutShort);
    } else if (status == Z_MEM_ERROR) {
      throw std::bad_alloc();
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      Fail(s.msg != nullptr ? s.msg : "damaged data");
    }
  }
  return asked - s.avail_out;
}
