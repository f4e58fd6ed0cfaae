#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "TTaskGroup.h"

// Text made in `count` stretches on at most `threads` threads and written in the
// order of the stretches: each thread formats a stretch into a text of its own
// (format(i, text)) and waits for its turn to write it (write(text), which also
// empties it). The stretches are taken in order (TTaskGroup::Share), so the first
// stretch not yet written is always held by a thread that is not waiting:
// whatever the threads do, and on one thread, every stretch gets its turn. A
// failure stops the threads and is passed on. `step`, when given, is called on
// the caller's thread before each stretch it takes, so that a throw from it can
// stop a long run.
class TOrderedStretches {
 public:
  template <class Text, class Format, class Write>
  static void Run(std::size_t count, unsigned threads, const Format& format, const Write& write,
                  const TTaskGroup::TStep& step = nullptr) {
    std::mutex mutex;
    std::condition_variable turns;
    std::size_t turn = 0;  // the stretch to be written next
    bool failed = false;
    TTaskGroup::Share<Text>(
        count, threads,
        [&](Text& text, std::size_t i) {
          try {
            format(i, text);
            std::unique_lock<std::mutex> lock(mutex);
            turns.wait(lock, [&] { return turn == i || failed; });
            if (failed) return;  // another stretch failed: this one is not written
            write(text);
            ++turn;
            turns.notify_all();
          } catch (...) {
            {
              std::lock_guard<std::mutex> lock(mutex);
              failed = true;
            }
            turns.notify_all();
            throw;
          }
        },
        step);
  }
};
