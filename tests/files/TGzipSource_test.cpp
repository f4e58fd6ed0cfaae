/*
 * Checks that TGzipSource inflates gzip members placed one after another, however the underlying
 * source cuts its bytes, and that it throws a std::string on data that is cut short or damaged. It
 * also checks that TPrefixSource hands out its prefix before reading the wrapped source. The data
 * come from an in-memory source, and the compressed text is built with zlib.
 */
#include "TGzipSource.h"

#include <zlib.h>

#include <string>

#include "TPrefixSource.h"
#include "TestSupport.h"

namespace {
// Gives at most MbrPiece bytes per Read, so member headers and boundaries can fall anywhere inside
// a read; it returns 0 once the text is used up.
class TStringSource : public TByteSource {
 public:
  explicit TStringSource(std::string text, std::size_t piece) : MbrText(std::move(text)), MbrPiece(piece) {}
  std::size_t Read(char* into, std::size_t room) override {
    const std::size_t n = std::min({room, MbrPiece, MbrText.size() - MbrAt});
    MbrText.copy(into, n, MbrAt);
    MbrAt += n;
    return n;
  }

 private:
  std::string MbrText;
  std::size_t MbrPiece;
  std::size_t MbrAt = 0;
};

// Builds one gzip member: window bits of 15 + 16 ask zlib for a gzip wrapper instead of a zlib
// one. The output is sized from deflateBound with room to spare, so a single Z_FINISH call
// completes, and it is then cut down to total_out.
std::string Compressed(const std::string& text) {
  z_stream s{};
  const int kGzipWindowBits = 15 + 16;
  deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, text.size()) + 64, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  s.avail_in = static_cast<uInt>(text.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

std::string ReadAll(TByteSource& source, std::size_t room) {
  std::string text;
  std::string piece(room, '\0');
  // Reads until Read returns 0, which these sources use as the end.
  for (std::size_t n; (n = source.Read(piece.data(), room)) > 0;) text.append(piece, 0, n);
  return text;
}

TEST(GzipSource, InflatesMembersOneAfterAnotherWhateverThePieces) {
  std::string first;
  for (int i = 0; i < 50000; ++i) first += std::to_string(i * 7919 % 1000) + (i % 13 ? " " : "\n");
  const std::string second = "ncols 1\nnrows 1\ncellsize 1\n5\n";
  // A piece of 1 byte splits every header byte, while 1 << 20 delivers both members in a single
  // read.
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
    SCOPED_TRACE(piece);
    TStringSource compressed(Compressed(first) + Compressed(second), piece);
    TGzipSource source(compressed, "two.gz");
    EXPECT_EQ(ReadAll(source, 333), first + second);
  }
}

TEST(GzipSource, RefusesCutAndDamagedData) {
  const std::string whole = Compressed(std::string(10000, 'a'));
  // Only the first half of the member is given, so the data run out in the middle of the deflate
  // stream.
  TStringSource cut(whole.substr(0, whole.size() / 2), 100);
  TGzipSource cutSource(cut, "cut.gz");
  EXPECT_THROWS_STRING(ReadAll(cutSource, 4096), "Unable to decompress cut.gz: the compressed data end too early");
  std::string damaged = whole;
  damaged[3] = '\x7f';  // reserved flag bits
  TStringSource bad(damaged, 100);
  TGzipSource badSource(bad, "bad.gz");
  // Only the type of the throw is checked here, not its text.
  EXPECT_THROW(ReadAll(badSource, 4096), std::string);
}

TEST(PrefixSource, HandsOutThePrefixBeforeTheRest) {
  TStringSource rest("cdef", 3);
  TPrefixSource source("ab", rest);
  // A room of 1 makes the read cross from the prefix into the rest one byte at a time.
  EXPECT_EQ(ReadAll(source, 1), "abcdef");
}
}  // namespace
