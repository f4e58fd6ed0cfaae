#include "TResultPrinter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <ostream>
#include <vector>

#include "TCellCensus.h"
#include "TGridFileCensus.h"
#include "TGeneralFormatter.h"
#include "TTwoThreads.h"

namespace {
const int kValuePrecision = TGeneralFormatter::kDefaultPrecision;
// Text written at a time by one thread.
const std::size_t kOutputChunk = std::size_t{1} << 16;
// Walks this long or longer are formatted on two threads, in stretches of about
// this many lines.
const std::size_t kTwoThreadLinesFrom = std::size_t{1} << 18;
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

// The walk of one census read once from the front, in the form of a file's.
class TOneCensus {
 public:
  explicit TOneCensus(TCellCensus& census) : MbrCensus(census) {
    MbrCensus.Finish();
    MbrNone.Finish();
  }
  std::size_t Items() const { return TCellCensus::Items(MbrCensus, MbrNone); }
  std::vector<TCellCensus::TStretch> Cut(std::size_t count) const {
    return TCellCensus::Cut(MbrCensus, MbrNone, count);
  }
  template <class Visit>
  void WalkStretch(TCellCensus::TStretch stretch, Visit&& visit) const {
    TCellCensus::WalkStretch(MbrCensus, MbrNone, stretch, visit);
  }
  template <class Visit>
  void ForEachAscending(Visit&& visit) {
    TCellCensus::ForEachAscending(MbrCensus, MbrNone, visit);
  }

 private:
  TCellCensus& MbrCensus;
  TCellCensus MbrNone;
};

template <class Census>
void WriteLinesOnOneThread(Census& values, std::ostream& out) {
  TLineText text;
  values.ForEachAscending([&text, &out](double value, long count) {
    text.Line(value, count);
    if (text.Size() >= kOutputChunk) text.WriteTo(out);
  });
  text.WriteTo(out);
}

// A long walk is cut into stretches that two threads format at once, each into a
// text of its own; the texts are written in the order of the stretches.
template <class Census>
void WriteLines(Census& values, std::ostream& out) {
  if (values.Items() < kTwoThreadLinesFrom) return WriteLinesOnOneThread(values, out);
  const std::vector<TCellCensus::TStretch> stretches = values.Cut(values.Items() / kLinesPerStretch + 1);
  std::mutex mutex;
  std::condition_variable turns;
  std::size_t turn = 0;  // the stretch to be written next
  bool failed = false;
  const auto work = [&](std::size_t first) {
    TLineText text;
    try {
      for (std::size_t i = first; i < stretches.size(); i += 2) {
        values.WalkStretch(stretches[i], [&text](double value, long count) { text.Line(value, count); });
        std::unique_lock<std::mutex> lock(mutex);
        turns.wait(lock, [&] { return turn == i || failed; });
        if (failed) return;
        text.WriteTo(out);
        ++turn;
        turns.notify_all();
      }
    } catch (...) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        failed = true;
      }
      turns.notify_all();
      throw;
    }
  };
  auto odd = [&work] { work(1); };
  auto even = [&work] { work(0); };
  if (!TTwoThreads::RunIfPossible(odd, even)) WriteLinesOnOneThread(values, out);
}
}  // namespace

void TResultPrinter::Write(TGridFileCensus& values, std::ostream& out) { WriteLines(values, out); }

void TResultPrinter::Write(TCellCensus& values, std::ostream& out) {
  TOneCensus one(values);
  WriteLines(one, out);
}
