#pragma once

#include <climits>

#include "TCellPlace.h"

// Counts the cells that hold 0 or -0. The two are one value, and the line that
// counts them shows the form of the first such cell in column-major order
// (TCellPlace's order), wherever in the grid and in whichever part of it the
// cells were counted.
class TZeroCensus {
 public:
  // Counts `count` cells of one zero, the first of which stands at `first`.
  void Add(bool negative, long count, TCellPlace first) {
    const int sign = negative ? 1 : 0;
    MbrCount[sign] += count;
    if (first < MbrFirst[sign]) MbrFirst[sign] = first;
  }

  // Takes in the zeros of another part of the same grid.
  void Merge(const TZeroCensus& other) {
    for (int sign = 0; sign < 2; ++sign) Add(sign == 1, other.MbrCount[sign], other.MbrFirst[sign]);
  }

  long Count() const { return MbrCount[0] + MbrCount[1]; }

  // The zero that names the pair: the form of the first zero met.
  double Form() const {
    const bool negative = MbrCount[1] > 0 && (MbrCount[0] == 0 || MbrFirst[1] < MbrFirst[0]);
    return negative ? -0.0 : 0.0;
  }

 private:
  long MbrCount[2] = {0, 0};  // [0] for +0, [1] for -0
  TCellPlace MbrFirst[2] = {{LONG_MAX, LONG_MAX}, {LONG_MAX, LONG_MAX}};
};
