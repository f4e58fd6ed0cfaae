/*
 * Checks a stream buffer that reads a descriptor source by offset. Two buffers over one opened
 * file each keep their own place through seeks forward and back, both within one buffer's worth
 * and beyond it, and reading leaves the descriptor's shared offset at 0. A pipe put on standard
 * input is read from front to back, and asking it for a position yields -1. Rest drains whatever a
 * buffer has left through istreambuf_iterator.
 */
#include "TDescriptorBuffer.h"

#include <unistd.h>

#include <istream>
#include <iterator>
#include <string>

#include "TDescriptorSource.h"
#include "TestSupport.h"

namespace {
std::string Rest(std::streambuf& buffer) {
  return std::string(std::istreambuf_iterator<char>(&buffer), std::istreambuf_iterator<char>());
}

TEST(DescriptorBuffer, ReadersOfOneOpeningKeepPlacesOfTheirOwn) {
  // Longer than one buffer, so that seeks land inside and outside the bytes at hand.
  std::string text;
  // Numbers and spaces are added until the text passes kBufferSize by 5000 bytes, so seeks to
  // kBufferSize and to size - 10 land beyond the first buffer's bytes.
  for (std::size_t i = 0; text.size() < TDescriptorBuffer::kBufferSize + 5000; ++i) text += std::to_string(i) + ' ';
  TempDir dir;
  const TDescriptorSource file(dir.Write("grid.asc", text));
  TDescriptorBuffer first(file);
  TDescriptorBuffer second(file);
  std::istream a(&first);
  std::istream b(&second);
  const long long size = static_cast<long long>(text.size());
  EXPECT_EQ(static_cast<long long>(a.seekg(0, std::ios_base::end).tellg()), size);
  a.seekg(0);
  b.seekg(size - 10);
  EXPECT_EQ(a.get(), text[0]);
  EXPECT_EQ(Rest(second), text.substr(text.size() - 10));
  EXPECT_EQ(static_cast<long long>(a.tellg()), 1);
  for (const long long place : {7LL, 3LL, size - 3, 100LL, static_cast<long long>(TDescriptorBuffer::kBufferSize)}) {
    SCOPED_TRACE(place);
    a.seekg(place);
    EXPECT_EQ(static_cast<long long>(a.tellg()), place);
    EXPECT_EQ(a.get(), text[static_cast<std::size_t>(place)]);
  }
  a.seekg(2);
  EXPECT_EQ(Rest(first), text.substr(2));
  // Reading by offset never moved the opening's own file position.
  EXPECT_EQ(::lseek(file.Descriptor(), 0, SEEK_CUR), 0);
}

TEST(DescriptorBuffer, APipeIsReadFrontToBackAndCannotSeek) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string text = "ncols 1\nnrows 1\n";
  ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(ends[1]);
  // Standard input is saved and replaced by the pipe's read end so that StandardInput reads the
  // pipe; the inner scope ends the buffer and source before the saved descriptor is put back.
  const int saved = ::dup(STDIN_FILENO);
  ASSERT_EQ(::dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
  {
    const TDescriptorSource in = TDescriptorSource::StandardInput("standard input");
    TDescriptorBuffer buffer(in);
    std::istream stream(&buffer);
    EXPECT_EQ(static_cast<long long>(stream.tellg()), -1);
    stream.clear();
    EXPECT_EQ(Rest(buffer), text);
  }
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  ::close(ends[0]);
}
}  // namespace
