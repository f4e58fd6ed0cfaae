#pragma once

#include <exception>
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

  // The threads the machine runs at once, at least 1.
  static unsigned HardwareThreads() {
    const unsigned threads = std::thread::hardware_concurrency();
    return threads > 0 ? threads : 1;
  }

  // The count of threads that stands for HardwareThreads() where callers name one.
  static constexpr unsigned kHardwareThreads = 0;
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
