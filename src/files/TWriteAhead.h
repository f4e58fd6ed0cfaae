#pragma once

#include <cstddef>
#include <cstdint>

// Maps the pages of a buffer that is written from its start towards its end a
// stretch ahead of the writer: one madvise(MADV_POPULATE_WRITE) (Linux 5.14) maps
// kStretchBytes of pages where the writer would otherwise take a page fault for
// each. On virtual machines a fault costs a microsecond or more beyond the zeroing
// of its page.
//
// A stretch is small enough that the cache lines the kernel zeroes are still in
// the second-level cache (1 MB and more on current x86) when the writer fills
// them, and large enough that one call serves 32 pages of 4 KB. Mapping a whole
// array at once was slower than the faults (its zeroed lines had gone back to
// memory before they were written); stretches of 64, 128 and 256 KB read a grid
// of 10M cells into a new array 8 to 12% faster, 1 MB no faster
// (bench/RESULTS-python.md, run 10).
//
// Advice only: the writer may write anywhere, and where the kernel refuses the
// advice (an older kernel, another system) pages fault as before. No page
// outside the buffer is mapped.
class TWriteAhead {
 public:
  static constexpr std::size_t kStretchBytes = std::size_t{128} << 10;

  // The buffer of `bytes` bytes at `begin`, to be written from `begin` on.
  TWriteAhead(void* begin, std::size_t bytes);

  // Says that the writer is about to write at `p`: maps the next stretch once the
  // writer has reached the end of what is mapped.
  void Reach(const void* p) {
    if (reinterpret_cast<std::uintptr_t>(p) >= MbrNext) MapFrom(reinterpret_cast<std::uintptr_t>(p));
  }

 private:
  void MapFrom(std::uintptr_t p);

  // Where the writer must get to for the next stretch to be mapped; beyond every
  // address once the buffer is mapped to its end or the advice is refused.
  std::uintptr_t MbrNext;
  // Pages from the buffer's first whole page up to here are mapped.
  std::uintptr_t MbrMapped;
  // The end of the buffer's last whole page.
  std::uintptr_t MbrEnd;
};
