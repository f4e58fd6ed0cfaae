#include "TChunkBuffer.h"

#include <algorithm>
#include <random>
#include <string>

#include "TByteSource.h"
#include "TestSupport.h"

namespace {
// Hands out a text a few bytes at a time, as a pipe does.
class TTrickleSource : public TByteSource {
 public:
  TTrickleSource(const std::string& text, std::size_t piece) : MbrText(text), MbrPiece(piece) {}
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

TEST(ChunkBuffer, TellsTheLineOfEveryByteAcrossChunks) {
  // Lines of random lengths, some empty and some longer than a block of the
  // counting, over more than two chunks.
  std::mt19937 random(13);
  std::string text;
  while (text.size() < 2 * TChunkBuffer::kChunkSize + 12345) {
    text.append(random() % 70, 'x');
    text += '\n';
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
    if (buffer.sbumpc() == '\n') ++line;
  }
  EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
  EXPECT_EQ(buffer.LineOfEnd(), line);  // "last" ends the text
  EXPECT_GT(checked, 400);
}

TEST(ChunkBuffer, TheLastLineIsTheLastThatHoldsText) {
  for (const auto& [text, last] :
       {std::make_pair(std::string(""), 1LL), std::make_pair(std::string("a\nb\n"), 2LL),
        std::make_pair(std::string("a\nb"), 2LL), std::make_pair(std::string("a\n \n\r\n\t"), 1LL),
        std::make_pair(std::string("\n\n"), 2LL)}) {
    TTrickleSource source(text, 1);
    TChunkBuffer buffer(source);
    while (buffer.sbumpc() != std::char_traits<char>::eof()) {
    }
    EXPECT_EQ(buffer.LineOfEnd(), last) << text;
  }
}
}  // namespace
