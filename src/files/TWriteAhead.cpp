#include "TWriteAhead.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cassert>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {
const std::uintptr_t kNever = std::numeric_limits<std::uintptr_t>::max();

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
// Set once a kernel has refused the advice as unknown: no call is made again.
std::atomic<bool> gRefused{false};

std::uintptr_t PageSize() {
  static const auto size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  return size;
}
#endif
}  // namespace

TWriteAhead::TWriteAhead(void* begin, std::size_t bytes) : MbrNext(kNever), MbrMapped(0), MbrEnd(0) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (gRefused.load(std::memory_order_relaxed)) return;
  const std::uintptr_t page = PageSize();
  const auto first = reinterpret_cast<std::uintptr_t>(begin);
  MbrMapped = (first + page - 1) / page * page;
  MbrEnd = (first + bytes) / page * page;
  if (MbrEnd > MbrMapped) MbrNext = first;
#else
  (void)begin;
  (void)bytes;
#endif
}

void TWriteAhead::MapFrom(std::uintptr_t p) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  const std::uintptr_t page = PageSize();
  // A writer that jumped ahead starts a stretch at its own page.
  const std::uintptr_t start = std::max(MbrMapped, p / page * page);
  const std::uintptr_t end = std::min(MbrEnd, start + kStretchBytes);
  assert(start % page == 0 && end % page == 0);
  if (start >= end) {
    MbrNext = kNever;
    return;
  }
  if (madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE) != 0) {
    // EINVAL: a kernel without the advice. Anything else (memory short, a page
    // that may not be written): the writer meets it as it would have.
    if (errno == EINVAL) gRefused.store(true, std::memory_order_relaxed);
    MbrNext = kNever;
    return;
  }
  MbrMapped = end;
  MbrNext = end < MbrEnd ? end : kNever;
#else
  (void)p;
  MbrNext = kNever;
#endif
}
