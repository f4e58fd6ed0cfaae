/*
 * Turns a TGridFault into text. What builds a description from the fault's kind and fields.
 * FixedReaderMessage picks the canonical reader's fixed texts for a key out of place or an early
 * end. ReaderMessage prefers that fixed text and otherwise puts "File format error: " and any
 * known line before What. ShownToken escapes and shortens tokens for the quoted parts.
 */
#include "TGridFault.h"

#include <algorithm>
#include <cassert>

#include "TGridScanner.h"

namespace {
const char* const kFormatError = "File format error: ";
const char* const kUnexpectedEnd = "Unexpected end of file found in TARCGISFileTools::LoadARCGISFile";

// The canonical reader's texts for a key out of place; the second is spelled as
// the format's readers have always printed it.
struct TExpectedKey {
  const char* key;
  const char* message;
};
// Matched by exact, case-sensitive comparison with the fault's key, so "NODATA_value" must be
// spelled as here; a key not listed makes FixedReaderMessage return null.
const TExpectedKey kExpectedKeys[] = {
    {"ncols", "File format error: expected to find ncols tag"},
    {"nrows", "File format error: expectd to find nrows tag"},
    {"xllcorner", "File format error: expected to find xllcorner tag"},
    {"yllcorner", "File format error: expected to find yllcorner tag"},
    {"cellsize", "File format error: expected to find cellsize tag"},
    {"NODATA_value", "File format error: expected to find NODATA_value tag"},
};

// The part of a token shown in a message.
const std::size_t kShownTokenLength = 40;

// ShownToken escapes any quote inside the token, so the surrounding quotes always mark where it
// starts and ends.
std::string Quoted(const std::string& token) { return "\"" + TGridFault::ShownToken(token.data(), token.size()) + "\""; }

std::string Place(TCellPlace place) {
  // Places count from 0 and are shown from 1: row 2, column 6 reads "at row 3, column 7".
  return "at row " + std::to_string(place.row + 1) + ", column " + std::to_string(place.column + 1);
}
}  // namespace

std::string TGridFault::What() const {
  switch (kind) {
    case TKind::KeyExpected: {
      // This kind has no built text of its own, so the fixed message is used with its "File format
      // error: " prefix skipped, which every table text starts with; the key must be one in the
      // table.
      const char* const fixed = FixedReaderMessage();
      assert(fixed != nullptr);
      return fixed + std::char_traits<char>::length(kFormatError);
    }
    case TKind::NumberExpected:
      return "expected a number after the " + key + " tag";
    case TKind::NegativeExtent:
      return key + " is negative (" + std::to_string(number) + ")";
    case TKind::EmptyGridTooLarge:
      return key + " " + std::to_string(number) + " is too large for a grid without cells (at most " +
             std::to_string(TGridScanner::kMaxEmptyGridExtent) + ")";
    case TKind::TokenTooLong:
      return "a token is longer than " + std::to_string(TGridScanner::kMaxTokenLength) + " characters";
    case TKind::NotAKeyOrNumber:
      return Quoted(token) + " is not a header key or a number";
    case TKind::NotWholeNumber:
      return key + " " + Quoted(token) + " is not a whole number of cells";
    case TKind::NotPositive:
      return key + " " + Quoted(token) + " is not a positive number";
    case TKind::ValueNotANumber:
      return "the value " + Quoted(token) + " of " + key + " is not a number";
    case TKind::ValueNotFinite:
      return "the value " + Quoted(token) + " of " + key + " is not finite";
    case TKind::KeyTwice:
      return key + " is given twice";
    case TKind::KeyWithoutValue:
      return key + " has no value";
    case TKind::BothKeys:
      return "both " + key + " and " + otherKey + " are given";
    case TKind::MissingKey:
      return "the header has no " + key;
    case TKind::UnexpectedEnd:
      return "the grid ends after " + std::to_string(number) + " of its " + std::to_string(cells) + " cells";
    case TKind::CellTooLong:
      return "cell value " + Place(place) + " is longer than " + std::to_string(TGridScanner::kMaxTokenLength) +
             " characters";
    case TKind::CellNotANumber:
      return "cell value " + Quoted(token) + " " + Place(place) + " is not a number";
  }
  // Reached only for a kind value outside the listed ones.
  return std::string();
}

const char* TGridFault::FixedReaderMessage() const {
  if (kind == TKind::UnexpectedEnd) return kUnexpectedEnd;
  if (kind == TKind::KeyExpected)
    for (const TExpectedKey& k : kExpectedKeys)
      if (key == k.key) return k.message;
  return nullptr;
}

std::string TGridFault::ReaderMessage() const {
  if (const char* fixed = FixedReaderMessage()) return fixed;
  // A line of 0 is unknown, so no "line N: " is put in front.
  const std::string where = line > 0 ? "line " + std::to_string(line) + ": " : std::string();
  return kFormatError + where + What();
}

std::string TGridFault::ShownToken(const char* text, std::size_t length) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  // Only the first 40 bytes are looked at; a 50-byte token shows 40 of them, then "...". Escapes
  // can make the result longer than 40 characters.
  const std::size_t n = std::min(length, kShownTokenLength);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Each other byte becomes \x and two lowercase hex digits: a tab, 0x09, shows as \x09.
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 0xf];
    }
  }
  if (length > n) shown += "...";
  return shown;
}
