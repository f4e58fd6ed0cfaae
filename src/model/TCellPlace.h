#pragma once

// Where a cell stands: its column, counted from the west, and its row, counted
// from the north. The column comes first, as in every cell address of the
// library, and the fields are named so that neither can be taken for the other.
//
// Places are ordered column by column, each column from the north: the order in
// which the census visits a map, and the order that decides which of the cells
// holding 0 and -0 names the pair.
struct TCellPlace {
  long column = 0;
  long row = 0;

  bool operator<(const TCellPlace& other) const {
    return column < other.column || (column == other.column && row < other.row);
  }
  bool operator==(const TCellPlace& other) const { return column == other.column && row == other.row; }
};
