#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

#include "TTaskGroup.h"

// Text made in `count` stretches on at most `threads` threads and written in the
// order of the stretches: each thread formats a stretch into a text of its own
// (format(i, text)) and waits for its turn to write it (write(text), which also
// empties it). A thread takes the next stretch not yet taken, so the first
// stretch not yet written is always held by a thread that is not waiting:
// whatever the threads do, and on one thread, every stretch gets its turn. A
// failure stops the threads and is passed on (TTaskGroup). `step`, when given, is
// called on the caller's thread before each stretch it takes, so that a throw
// from it can stop a long run.
class TOrderedStretches {
 public:
  template <class Text, class Format, class Write>
  static void Run(std::size_t count, unsigned threads, const Format& format, const Write& write,
                  const std::function<void()>& step = nullptr) {
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable turns;
    std::size_t turn = 0;  // the stretch to be written next
    bool failed = false;
    const unsigned tasks = static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), count));
    TTaskGroup::Run(tasks, [&](unsigned task) {
      Text text;
      try {
        for (;;) {
          if (task == 0 && step) step();
          const std::size_t i = next.fetch_add(1);
          if (i >= count) break;
          format(i, text);
          std::unique_lock<std::mutex> lock(mutex);
          turns.wait(lock, [&] { return turn == i || failed; });
          if (failed) return;
          write(text);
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
    });
  }
};
