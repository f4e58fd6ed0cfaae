#include "TWriteAhead.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "TestSupport.h"

namespace {
const std::size_t kStretch = TWriteAhead::kStretchBytes;

// Whether each page of [begin, begin + bytes) is in memory.
std::vector<bool> Resident(const char* begin, std::size_t bytes) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> pages((bytes + page - 1) / page);
  EXPECT_EQ(mincore(const_cast<char*>(begin), bytes, pages.data()), 0) << std::strerror(errno);
  std::vector<bool> resident;
  for (unsigned char p : pages) resident.push_back((p & 1) != 0);
  return resident;
}

// Pages of a fresh mapping that nothing has touched are not in memory; the
// writer maps the stretch ahead of it and never a page beyond its buffer.
TEST(WriteAhead, MapsTheStretchAheadOfTheWriterAndNothingBeyondTheBuffer) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t mapped = 4 * kStretch;
  void* const region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(region, MAP_FAILED);
  char* const base = static_cast<char*>(region);
  // A kernel that does not know the advice leaves every page to its fault.
  if (madvise(base + mapped - page, page, MADV_POPULATE_WRITE) != 0) {
    munmap(region, mapped);
    GTEST_SKIP() << "no MADV_POPULATE_WRITE here";
  }
  // From mid-page after the first page to 2.5 stretches on.
  char* const begin = base + page + 100;
  const std::size_t bytes = 2 * kStretch + kStretch / 2;
  const std::size_t firstWhole = 2 * page;  // the buffer's first whole page, from base
  TWriteAhead ahead(begin, bytes);
  ahead.Reach(begin);
  std::vector<bool> resident = Resident(base, mapped - page);
  for (std::size_t i = 0; i < resident.size(); ++i) {
    const std::size_t at = i * page;
    const bool inFirstStretch = at >= firstWhole && at < firstWhole + kStretch;
    EXPECT_EQ(resident[i], inFirstStretch) << "page " << i;
  }

  for (char* p = begin; p < begin + bytes; p += sizeof(double)) {
    ahead.Reach(p);
    std::memset(p, 1, sizeof(double));
  }
  resident = Resident(base, mapped - page);
  const std::size_t end = page + 100 + bytes;  // from base
  for (std::size_t i = 0; i < resident.size(); ++i) {
    const std::size_t at = i * page;
    EXPECT_EQ(resident[i], at >= page && at < end) << "page " << i;
  }
  munmap(region, mapped);
}
}  // namespace
