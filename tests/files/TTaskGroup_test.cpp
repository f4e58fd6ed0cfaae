/*
 * Tests TTaskGroup::Run, which calls a task once for each index below a count. The first test uses
 * counts 0 to 8 and checks that each index runs exactly once, that nothing runs past the count,
 * and that index 0 runs on the calling thread. The second checks that when some tasks throw, Run
 * still lets the others finish and then passes on the exception from the lowest throwing index.
 */
#include "TTaskGroup.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace {
TEST(TaskGroup, RunsEveryTaskOnceTheFirstOnTheCallersThread) {
  for (unsigned count = 0; count <= 8; ++count) {
    SCOPED_TRACE(count);
    // The spare slot at index count catches any call with an index past the end.
    std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[count + 1]);
    for (unsigned i = 0; i <= count; ++i) runs[i] = 0;
    std::thread::id first;
    TTaskGroup::Run(count, [&](unsigned index) {
      ++runs[index];
      if (index == 0) first = std::this_thread::get_id();
    });
    for (unsigned i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
    EXPECT_EQ(runs[count].load(), 0);
    if (count > 0) {
      EXPECT_EQ(first, std::this_thread::get_id());
    }
  }
}

TEST(TaskGroup, PassesOnTheFailureOfTheLowestTaskOnceAllAreDone) {
  // The tasks that throw do so while the others still work: whichever throws
  // first in time, the lowest index is what the caller gets, and no task is left
  // running.
  struct Case {
    const char* name;
    std::vector<unsigned> throwing;
  };
  const Case cases[] = {
      {"the caller's task", {0, 3}}, {"a late task alone", {7}}, {"an early and a late task", {2, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned count = 8;
    std::atomic<unsigned> done{0};
    const std::string thrown = TextOrThrown([&] {
      TTaskGroup::Run(count, [&](unsigned index) {
        for (unsigned t : c.throwing)
          if (t == index) throw std::to_string(index);
        std::this_thread::yield();
        ++done;
      });
      return std::string("nothing thrown");
    });
    EXPECT_EQ(thrown, "thrown: " + std::to_string(c.throwing.front()));
    // done counts only the tasks that returned normally, so it shows every non-throwing task
    // finished before Run threw.
    EXPECT_EQ(done.load(), count - static_cast<unsigned>(c.throwing.size()));
  }
}
}  // namespace
