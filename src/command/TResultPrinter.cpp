#include "TResultPrinter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <vector>

#include "TGeneralFormatter.h"
#include "TMergedCensus.h"
#include "TOrderedStretches.h"

namespace {
const int kValuePrecision = TGeneralFormatter::kDefaultPrecision;
// Text written at a time by one thread.
const std::size_t kOutputChunk = std::size_t{1} << 16;
// Walks this long or longer are formatted on several threads, in stretches of
// about this many lines.
const std::size_t kSharedLinesFrom = std::size_t{1} << 18;
const std::size_t kLinesPerStretch = std::size_t{1} << 16;

// The text of result lines, "value count\n" each. Values come in ascending order,
// and a run of them often shares one text: it is formatted once, in place, and
// then copied from where it was written.
class TLineText {
 public:
  void Line(double value, long count) {
    if (MbrText.size() - MbrUsed < kLineRoom) MbrText.resize(std::max(2 * MbrText.size(), kOutputChunk + kLineRoom));
    char* const start = MbrText.data() + MbrUsed;
    char* p = start;
    if (std::signbit(value) != MbrLastNegative || !MbrLastSame.Holds(std::fabs(value))) {
      MbrLastLength = TGeneralFormatter::Format(value, kValuePrecision, p, MbrLastSame);
      MbrLastNegative = std::signbit(value);
      MbrLastAt = MbrUsed;
    } else {
      const char* const last = MbrLastAt == kLastSaved ? MbrSaved : MbrText.data() + MbrLastAt;
      // A text of the usual length is copied in a piece of fixed size, which takes
      // no call; the piece may reach into this line's room, or start in it.
      if (MbrLastLength <= kShortText)
        std::memmove(p, last, kShortText);
      else
        std::memcpy(p, last, MbrLastLength);
    }
    p += MbrLastLength;
    *p++ = ' ';
    p = std::to_chars(p, p + TGeneralFormatter::kBufferSize, count).ptr;
    *p++ = '\n';
    MbrUsed += static_cast<std::size_t>(p - start);
  }

  std::size_t Size() const { return MbrUsed; }

  // Writes the text to `out` and starts afresh, keeping the last value's text.
  void WriteTo(std::ostream& out) {
    if (MbrLastAt != kLastSaved) {
      std::memcpy(MbrSaved, MbrText.data() + MbrLastAt, MbrLastLength);
      MbrLastAt = kLastSaved;
    }
    out.write(MbrText.data(), static_cast<std::streamsize>(MbrUsed));
    MbrUsed = 0;
  }

 private:
  static constexpr std::size_t kLineRoom = 2 * TGeneralFormatter::kBufferSize + 2;
  // Every text of six significant digits, "-1.23457e-308" the longest, is this short.
  static constexpr std::size_t kShortText = 16;
  static_assert(kShortText <= TGeneralFormatter::kBufferSize,
                "a short text's piece lies in the saved text and the room");
  // MbrLastAt when the last text lies in MbrSaved.
  static constexpr std::size_t kLastSaved = ~std::size_t{0};

  std::vector<char> MbrText;
  std::size_t MbrUsed = 0;
  // Where the last value's text lies, and the values that share it.
  std::size_t MbrLastAt = kLastSaved;
  std::size_t MbrLastLength = 0;
  char MbrSaved[TGeneralFormatter::kBufferSize] = {};
  bool MbrLastNegative = false;
  TGeneralFormatter::TSameText MbrLastSame;
};

void WriteLinesOnOneThread(TMergedCensus& values, std::ostream& out) {
  TLineText text;
  values.ForEachAscending([&text, &out](double value, long count) {
    text.Line(value, count);
    if (text.Size() >= kOutputChunk) text.WriteTo(out);
  });
  text.WriteTo(out);
}

// A long walk is cut into stretches that the threads format at once, each into a
// text of its own, written in the order of the stretches.
void WriteLines(TMergedCensus& values, std::ostream& out, unsigned threads) {
  values.Finish();
  if (threads < 2 || values.Items() < kSharedLinesFrom) return WriteLinesOnOneThread(values, out);
  const std::vector<TCellCensus::TStretch> stretches = values.Cut(values.Items() / kLinesPerStretch + 1);
  TOrderedStretches::Run<TLineText>(
      stretches.size(), threads,
      [&](std::size_t i, TLineText& text) {
        values.WalkStretch(stretches[i], [&text](double value, long count) { text.Line(value, count); });
      },
      [&out](TLineText& text) { text.WriteTo(out); });
}
}  // namespace

void TResultPrinter::Write(TMergedCensus& values, std::ostream& out, unsigned threads) {
  WriteLines(values, out, threads);
}
