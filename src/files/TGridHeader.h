#pragma once

// The six values of an ASCII grid header.
struct TGridHeader {
  long ncols = 0;
  long nrows = 0;
  double xllcorner = 0;
  double yllcorner = 0;
  double cellsize = 0;
  double nodata = 0;

  long long Cells() const { return static_cast<long long>(ncols) * nrows; }
};
