#pragma once

#include <cassert>
#include <cmath>

// The header of a grid, as every reader yields it: in canonical form, and with
// what the file gave where the format lets it choose.
//
// Canonical form: the extent in cells, the south-western corner of the outer cell
// edges, the cell's width and height, and the no-data value when there is one.
// As read: whether the corner was given as the centre of the south-western cell
// (`xllcenter`, `yllcenter`; the corner is then the centre moved out by half a
// cell), and whether the cell size was given as two sides (`dx` and `dy`) or as
// one `cellsize`.
struct TGridHeader {
  long ncols = 0;
  long nrows = 0;
  double xllcorner = 0;
  double yllcorner = 0;
  double dx = 0;
  double dy = 0;
  bool hasNoData = false;
  double nodata = 0;

  // As read: a centre for the x and for the y origin, two cell sides.
  bool xCentred = false;
  bool yCentred = false;
  bool twoSides = false;
  // As read: the no-data value was given as the word "null", the word its no-data
  // cells are then written as; it reads as NaN, and so do those cells.
  bool nullCells = false;
  // The lines of the ncols and nrows keys, from 1; 0 where the reader does not
  // count lines.
  long long ncolsLine = 0;
  long long nrowsLine = 0;

  // The canonical header of six values.
  static TGridHeader Canonical(long ncols, long nrows, double xllcorner, double yllcorner, double cellsize,
                               double nodata) {
    TGridHeader header;
    header.ncols = ncols;
    header.nrows = nrows;
    header.xllcorner = xllcorner;
    header.yllcorner = yllcorner;
    header.dx = header.dy = cellsize;
    header.hasNoData = true;
    header.nodata = nodata;
    return header;
  }

  long long Cells() const { return static_cast<long long>(ncols) * nrows; }

  // Whether the cells are square, as a map's cells are (a map's NaN size too).
  bool SquareCells() const { return dx == dy || (std::isnan(dx) && std::isnan(dy)); }
  // The one cell size of square cells.
  double CellSize() const {
    assert(SquareCells());
    return dx;
  }
  // Whether the file gave the centre of the south-western cell for either origin.
  bool Centred() const { return xCentred || yCentred; }
};
