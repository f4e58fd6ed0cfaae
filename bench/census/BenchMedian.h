#pragma once

#include <algorithm>
#include <vector>

// The median of the census benchmarks' repeated timings: the middle one, the
// upper of the two middle ones for an even count.
inline double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}
