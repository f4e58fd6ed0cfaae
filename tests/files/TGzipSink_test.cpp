#include "TGzipSink.h"

#include <zlib.h>

#include <random>
#include <sstream>
#include <string>

#include "TestSupport.h"

namespace {
// zlib's own reading of one gzip member; "<damaged>" when it is not one whole.
std::string Inflated(const std::string& member) {
  z_stream s{};
  const int kGzipWindowBits = 15 + 16;
  inflateInit2(&s, kGzipWindowBits);
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
  s.avail_in = static_cast<uInt>(member.size());
  std::string text;
  char piece[4096];
  int status;
  do {
    s.next_out = reinterpret_cast<Bytef*>(piece);
    s.avail_out = sizeof piece;
    status = inflate(&s, Z_NO_FLUSH);
    text.append(piece, sizeof piece - s.avail_out);
  } while (status == Z_OK);
  const bool whole = status == Z_STREAM_END && s.avail_in == 0;
  inflateEnd(&s);
  return whole ? text : "<damaged>";
}

// Text written through the sink in pieces of the given sizes, one character at a
// time for size 1 (the buffer's overflow) and in writes of the rest (held, or
// passed to zlib straight when longer than what is held).
std::string ThroughSink(const std::string& text, std::size_t piece) {
  std::ostringstream out;
  TGzipSink sink(out, "test.gz");
  std::ostream stream(&sink);
  for (std::size_t at = 0; at < text.size(); at += piece) {
    if (piece == 1)
      stream.put(text[at]);
    else
      stream.write(text.data() + at, static_cast<std::streamsize>(std::min(piece, text.size() - at)));
  }
  sink.Finish();
  return out.str();
}

TEST(GzipSink, WritesOneMemberThatInflatesToTheText) {
  std::mt19937 random(3);
  std::string text;
  for (int i = 0; i < 200000; ++i) text += std::to_string(random() % 100000) + (i % 17 ? " " : "\n");
  for (std::size_t piece : {std::size_t{1}, std::size_t{1000}, std::size_t{1} << 20, text.size()}) {
    SCOPED_TRACE(piece);
    const std::string member = ThroughSink(text, piece);
    ASSERT_GE(member.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(member[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(member[1]), 0x8b);
    EXPECT_LT(member.size(), text.size() * 3 / 4);  // compressed, not stored
    EXPECT_EQ(Inflated(member), text);
  }
  EXPECT_EQ(Inflated(ThroughSink("", 1)), "");
}

TEST(GzipSink, AMemberNotFinishedIsCutShort) {
  std::ostringstream out;
  {
    TGzipSink sink(out, "test.gz");
    std::ostream stream(&sink);
    stream << std::string(1 << 20, 'x');
  }
  EXPECT_EQ(Inflated(out.str()), "<damaged>");
}
}  // namespace
