#include "TChunkBuffer.h"

#include <algorithm>
#include <random>
#include <string>

#include "TByteSource.h"
#include "TestSupport.h"
#include "TrickleSource.h"

namespace {

TEST(ChunkBuffer, TellsTheLineOfEveryByteAcrossChunks) {
  // Lines of random lengths, some empty and some longer than a block of the
  // counting, over more than two chunks, ended by LF, CR or CRLF; one CRLF
  // straddles the first chunk's end, and one stands at each block's edge.
  std::mt19937 random(13);
  const char* const lineEnds[] = {"\n", "\r", "\r\n"};
  std::string text;
  while (text.size() < 2 * TChunkBuffer::kChunkSize + 12345) {
    if (text.size() < TChunkBuffer::kChunkSize && text.size() + 80 > TChunkBuffer::kChunkSize) {
      text.append(TChunkBuffer::kChunkSize - 1 - text.size(), 'x');
      text += "\r\n";
    }
    text.append(random() % 70, 'x');
    text += lineEnds[random() % 3];
  }
  text += "last";
  TTrickleSource source(text, 4099);
  TChunkBuffer buffer(source);
  long long line = 1;
  long long checked = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    ASSERT_EQ(buffer.sgetc(), static_cast<unsigned char>(text[i]));
    // Every few thousand bytes, and each byte near the ends of the chunks.
    const std::size_t inChunk = i % TChunkBuffer::kChunkSize;
    if (i % 4999 == 0 || inChunk < 3 || inChunk > TChunkBuffer::kChunkSize - 3) {
      ASSERT_EQ(buffer.LineOfNext(), line) << "byte " << i;
      ++checked;
    }
    const int c = buffer.sbumpc();
    if (c == '\r' || (c == '\n' && (i == 0 || text[i - 1] != '\r'))) ++line;
  }
  EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
  EXPECT_EQ(buffer.LineOfEnd(), line);  // "last" ends the text
  EXPECT_GT(checked, 400);
}

TEST(ChunkBuffer, TheLastLineIsTheLastThatHoldsText) {
  for (const auto& [text, last] :
       {std::make_pair(std::string(""), 1LL), std::make_pair(std::string("a\nb\n"), 2LL),
        std::make_pair(std::string("a\nb"), 2LL), std::make_pair(std::string("a\n \n\r\n\t"), 1LL),
        std::make_pair(std::string("\n\n"), 2LL), std::make_pair(std::string("a\rb\r\n\r"), 2LL),
        std::make_pair(std::string("a\r\n\r\n"), 1LL), std::make_pair(std::string("\r\r\r"), 3LL)}) {
    TTrickleSource source(text, 1);
    TChunkBuffer buffer(source);
    while (buffer.sbumpc() != std::char_traits<char>::eof()) {
    }
    EXPECT_EQ(buffer.LineOfEnd(), last) << text;
  }
}
}  // namespace
