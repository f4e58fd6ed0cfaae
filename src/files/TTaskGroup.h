#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

// Runs task(i) for every i in [0, count) at once: task 0 on the caller's thread,
// each other on a thread of its own. Every thread is joined on every path. When
// tasks throw, the failure of the lowest index is passed on once all are done,
// so a failure does not depend on which thread came first. With one task, or
// from the first thread that cannot be started, the tasks left run one after the
// other on the caller's thread, in order of index, once task 0 is done: a task
// may wait for work that another has begun, never for another to start.
class TTaskGroup {
 public:
  template <class Task>
  static void Run(unsigned count, const Task& task) {
    std::vector<std::exception_ptr> failures(count);
    const auto guarded = [&task, &failures](unsigned index) {
      try {
        task(index);
      } catch (...) {
        failures[index] = std::current_exception();
      }
    };
    {
      std::vector<std::thread> threads;
      threads.reserve(count);
      TJoin join{threads};
      unsigned started = 1;
      for (; started < count; ++started) {
        try {
          threads.emplace_back(guarded, started);
        } catch (const std::system_error&) {
          break;
        }
      }
      if (count > 0) guarded(0);
      for (unsigned index = started; index < count; ++index) guarded(index);
    }
    for (const std::exception_ptr& failure : failures)
      if (failure) std::rethrow_exception(failure);
  }

  // Called on the caller's thread between the items of shared work (Share), so
  // that a throw from it can stop a long run.
  using TStep = std::function<void()>;

  // Shares items [0, count) out among at most `threads` tasks of Run: each task
  // makes a State of its own and calls item(state, i) for the next item not yet
  // taken, until none is left, so the items are taken in order of index. `step`,
  // when given, is called on the caller's task when it begins and before each
  // further item it takes while items are left (on one thread, once an item). A
  // throw, from an item or the step, leaves the items not yet taken untaken, and
  // is passed on as Run passes it once the items taken are done.
  template <class State, class Item>
  static void Share(std::size_t count, unsigned threads, const Item& item, const TStep& step = nullptr) {
    std::atomic<std::size_t> next{0};
    const auto tasks = static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), count));
    Run(tasks, [&](unsigned task) {
      State state;
      try {
        for (bool first = true;; first = false) {
          // Before an item is taken, so that a throw leaves none half done: when
          // the task begins, whatever the others have taken, and then while items
          // are left.
          if (task == 0 && step && (first || next.load() < count)) step();
          const std::size_t i = next.fetch_add(1);
          if (i >= count) return;
          item(state, i);
        }
      } catch (...) {
        next = count;
        throw;
      }
    });
  }

  // The threads the machine runs at once, at least 1.
  static unsigned HardwareThreads() {
    const unsigned threads = std::thread::hardware_concurrency();
    return threads > 0 ? threads : 1;
  }

  // The count of threads that stands for HardwareThreads() where callers name one.
  static constexpr unsigned kHardwareThreads = 0;
  // The most threads a user may ask for (gridcensus's --threads, the Python
  // package's threads=): well past any machine's cores, and low enough that a slip
  // of the fingers does not start threads by the hundred thousand.
  static constexpr unsigned kMaxUserThreads = 1024;
  // `threads`, or HardwareThreads() for kHardwareThreads.
  static unsigned Threads(unsigned threads) { return threads == kHardwareThreads ? HardwareThreads() : threads; }

 private:
  struct TJoin {
    std::vector<std::thread>& threads;
    ~TJoin() {
      for (std::thread& thread : threads) thread.join();
    }
  };
};
