/*
 * Hands out the prefix bytes first, at most `room` per call, then passes every later read to the
 * rest.
 */
#include "TPrefixSource.h"

#include <algorithm>
#include <cstring>

std::size_t TPrefixSource::Read(char* into, std::size_t room) {
  if (MbrGiven == MbrPrefix.size()) return MbrRest.Read(into, room);
  // A call that empties the prefix returns short; the rest is read only from the next call on.
  const std::size_t n = std::min(room, MbrPrefix.size() - MbrGiven);
  std::memcpy(into, MbrPrefix.data() + MbrGiven, n);
  MbrGiven += n;
  return n;
}
