#pragma once

#include <string>

#include "TCellPlace.h"

// A fault in a grid's text, as a reader found it: what kind, and what is known of
// where it is. Readers throw it; only the library's public reader and the
// commands turn it into text, with ReaderMessage or What and a place of their own.
//
// `offset` is the byte, counted from the input's start, at or just after the
// token at fault (a token holds no line end, so both stand on one line), or the
// end of the input for an early end; -1 while unknown. `line` counts from 1, and
// is 0 until a reader that tells lines sets it.
struct TGridFault {
  enum class TKind {
    // The canonical header. `key` names the key that was due (KeyExpected), or
    // the no-data key as found (NumberExpected); `number` is the extent.
    KeyExpected,
    NumberExpected,
    NegativeExtent,
    EmptyGridTooLarge,
    // The header variants: `token` is what was found, `key` and `otherKey` the
    // keys concerned.
    TokenTooLong,
    NotAKeyOrNumber,
    NotWholeNumber,
    NotPositive,
    ValueNotANumber,
    ValueNotFinite,
    KeyTwice,
    KeyWithoutValue,
    BothKeys,
    MissingKey,
    // The cells: `place` is the cell's; for an early end, the first cell missing,
    // whose index `number` is the count of cells read, of `cells`.
    UnexpectedEnd,
    CellTooLong,
    CellNotANumber,
  };

  explicit TGridFault(TKind faultKind) : kind(faultKind) {}

  TKind kind;
  long long offset = -1;
  long long line = 0;
  TCellPlace place;
  std::string token;
  std::string key;
  std::string otherKey;
  long long number = 0;
  long long cells = 0;

  // What was found, as the reader's messages say it after their "File format
  // error: " and the commands after a file and line: `cell value "1,5" at row 3,
  // column 7 is not a number`. An early end reads "the grid ends after 3 of its 4
  // cells".
  std::string What() const;

  // The message of the public reader: its fixed texts for a canonical key out of
  // place and an early end, otherwise "File format error: " + What(), with the
  // line in front ("line 2: ") where one is known.
  std::string ReaderMessage() const;
  // The reader's fixed text for this fault, which lives as long as the program, or
  // null where the message is built for the fault.
  const char* FixedReaderMessage() const;

  // A token as messages show it: bytes outside printable ASCII, quotes and
  // backslashes as \xNN, cut after the first few characters with "...".
  static std::string ShownToken(const char* text, std::size_t length);
};
