/*
 * Turns byte offsets in a regular file's input into line numbers by reading the bytes before them
 * again and counting CR, LF and CRLF as one line end each. Count works on a memory range, 16-byte
 * masks first and then a byte loop. LineAt feeds it 1 MiB blocks read through pread. PlaceFault
 * picks LineAt, or for an early end LastTextLineBefore, which scans backwards for the last byte
 * that is not white space.
 */
#include "TLineEnds.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "TDescriptorSource.h"
#include "TGridFault.h"
#include "TMachineWords.h"

namespace {
const char* const kUnableToRead = "Unable to read ";
// Bytes read at a time when lines are counted again.
const std::size_t kBlockSize = std::size_t{1} << 20;

// Reads up to `room` bytes at `offset` of the input, all that are there.
std::size_t ReadAt(const TDescriptorSource& file, char* into, std::size_t room, long long offset) {
  std::size_t got = 0;
  while (got < room) {
    // Offsets are relative to file.Start(), and pread leaves the descriptor's position alone.
    const ssize_t n = ::pread(file.Descriptor(), into + got, room - got, file.Start() + offset + static_cast<long long>(got));
    // At the end of the file the loop stops, so the caller can get fewer than `room` bytes.
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::string(kUnableToRead) + file.Name();
    }
    got += static_cast<std::size_t>(n);
  }
  return got;
}
}  // namespace

long long TLineEnds::Count(const char* p, const char* end, char before) {
  long long count = 0;
  // Kept as 0 or 1 so it can be ORed into bit 0 of the shifted CR mask.
  unsigned afterReturn = before == kCarriageReturn ? 1 : 0;
  for (; static_cast<std::size_t>(end - p) >= TMachineWords::kBlock; p += TMachineWords::kBlock) {
    const unsigned returns = TMachineWords::EqualMask(p, kCarriageReturn);
    const unsigned feeds = TMachineWords::EqualMask(p, kLineFeed);
    // Bit i of (returns << 1 | afterReturn) is set when byte i follows a CR.
    count += TMachineWords::CountOnes(returns) + TMachineWords::CountOnes(feeds & ~(returns << 1 | afterReturn));
    // Carries a CR in the block's last byte into the next block: a CR at byte 15 and an LF at the
    // next block's byte 0 count as one end.
    afterReturn = returns >> (TMachineWords::kBlock - 1);
  }
  for (; p < end; ++p) {
    count += *p == kCarriageReturn || (*p == kLineFeed && afterReturn == 0);
    afterReturn = *p == kCarriageReturn ? 1 : 0;
  }
  return count;
}

long long TLineEnds::LineAt(const TDescriptorSource& file, long long offset) {
  const std::unique_ptr<char[]> block(new char[kBlockSize]);
  long long lineEnds = 0;
  char before = kNoByte;
  for (long long at = 0; at < offset;) {
    const std::size_t want = static_cast<std::size_t>(std::min<long long>(offset - at, kBlockSize));
    const std::size_t got = ReadAt(file, block.get(), want, at);
    if (got == 0) break;
    lineEnds += Count(block.get(), block.get() + got, before);
    // Passing the last byte on keeps a CRLF split across two reads from counting twice.
    before = block[got - 1];
    at += static_cast<long long>(got);
  }
  return lineEnds + 1;
}

long long TLineEnds::LastTextLineBefore(const TDescriptorSource& file, long long offset) {
  const std::unique_ptr<char[]> block(new char[kBlockSize]);
  for (long long end = offset; end > 0;) {
    const long long start = std::max(0LL, end - static_cast<long long>(kBlockSize));
    const std::size_t got = ReadAt(file, block.get(), static_cast<std::size_t>(end - start), start);
    for (std::size_t i = got; i > 0; --i)
      if (!TLexicalRules::IsSpace(block[i - 1])) return LineAt(file, start + static_cast<long long>(i) - 1);
    end = start;
  }
  // Reached when the offset is 0 or only white space lies before it.
  return 1;
}

void TLineEnds::PlaceFault(const TDescriptorSource& file, TGridFault& fault) {
  fault.line = fault.kind == TGridFault::TKind::UnexpectedEnd ? LastTextLineBefore(file, fault.offset)
                                                              : LineAt(file, fault.offset);
}
