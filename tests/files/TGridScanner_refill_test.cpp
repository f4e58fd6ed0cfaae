#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "TARCGISFileTools.h"
#include "TDecimalParser.h"
#include "TDescriptorBuffer.h"
#include "TGridFault.h"
#include "TGridScanner.h"
#include "TValueCountCommand.h"
#include "TestSupport.h"

namespace {
// Hands out its text a few characters at a time, so that tokens are cut by the
// end of the readable window.
class TTrickleBuffer : public std::streambuf {
 public:
  TTrickleBuffer(std::string text, std::size_t step) : MbrText(std::move(text)), MbrStep(step) {}

 protected:
  int_type underflow() override {
    if (MbrOffset >= MbrText.size()) return traits_type::eof();
    char* begin = &MbrText[MbrOffset];
    const std::size_t n = std::min(MbrStep, MbrText.size() - MbrOffset);
    setg(begin, begin, begin + n);
    MbrOffset += n;
    return traits_type::to_int_type(*begin);
  }

 private:
  std::string MbrText;
  std::size_t MbrStep;
  std::size_t MbrOffset = 0;
};

const char* const kHeader = "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";

TEST(GridScannerRefill, TokensCutByEveryWindowSizeReadWhole) {
  const std::string text = std::string(kHeader) + "1207.15 -9999\t\t2.5e-3\r\n0.000000000000000000001 +7 .5\n";
  const double expected[2][3] = {{1207.15, -9999, 2.5e-3}, {1e-21, 7, 0.5}};
  for (std::size_t step = 1; step <= 9; ++step) {
    SCOPED_TRACE(step);
    TTrickleBuffer buffer(text, step);
    std::istream in(&buffer);
    TMapPtr map(TARCGISFileTools::LoadARCGISFile(in));
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < 3; ++column) EXPECT_EQ(map->MbrVecValues[row][column], expected[row][column]);
  }
}

TEST(GridScannerRefill, TheCommandCountsTokensAcrossTheFileBufferBoundary) {
  // A file larger than the read buffer, shifted one byte at a time so that the
  // boundary falls inside, before and after a token of every width.
  TempDir dir;
  const long columns = 1000;
  const long rows = static_cast<long>(TDescriptorBuffer::kBufferSize / (columns * 6)) + 2;
  for (int shift = 0; shift < 6; ++shift) {
    SCOPED_TRACE(shift);
    std::string text = "ncols " + std::to_string(columns) + "\nnrows " + std::to_string(rows) +
                       "\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999" + std::string(shift, ' ') + "\n";
    for (long row = 0; row < rows; ++row) {
      for (long column = 0; column < columns; ++column) text += column % 2 == 0 ? "12.5 " : "-3e0 ";
      text += '\n';
    }
    const std::string path = dir.Write("grid.asc", text);
    const char* argv[] = {"gridtally", path.c_str()};
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(TValueCountCommand::Run(2, argv, out, err), 0) << err.str();
    const std::string half = std::to_string(rows * columns / 2);
    EXPECT_EQ(out.str(), "-3 " + half + "\n12.5 " + half + "\n");
  }
}

// A token as the scanner hands it out, with its place.
struct TTaken {
  std::string text;
  long column;
  long row;
  bool operator==(const TTaken& other) const {
    return text == other.text && column == other.column && row == other.row;
  }
};

TEST(GridScannerRefill, TokensAreTakenAsAWhiteSpaceSplitTakesThem) {
  // Random runs of tokens from one byte to many times the 16 bytes the scanner
  // looks at for a token's end, and of white space of every kind, read through windows of many sizes, whole
  // or from a cell on, up to a cell or to a stop at any byte: the tokens, their
  // places and where the reading stops must be those of a plain split.
  const char kSpaces[] = {' ', '\t', '\n', '\r', '\v', '\f'};
  const long kColumns = 7;
  std::mt19937_64 random(41);
  for (int trial = 0; trial < 300; ++trial) {
    std::string text;
    std::vector<std::size_t> starts;
    std::vector<std::string> tokens;
    const int count = 1 + static_cast<int>(random() % 120);
    for (int i = 0; i < count; ++i) {
      const std::size_t spaces = random() % 4 == 0 ? random() % 150 : 1 + random() % 2;
      for (std::size_t k = 0; k < spaces || (i > 0 && k == 0); ++k) text += kSpaces[random() % sizeof kSpaces];
      const std::size_t length = random() % 8 == 0 ? 1 + random() % 140 : 1 + random() % 9;
      std::string token;
      for (std::size_t k = 0; k < length; ++k) token += static_cast<char>('!' + random() % 90);
      starts.push_back(text.size());
      tokens.push_back(token);
      text += token;
    }
    if (random() % 2) text += "\n";
    const std::size_t steps[] = {5, 63, 64, 65, 200, text.size()};
    const std::size_t step = steps[random() % (sizeof steps / sizeof steps[0])];
    const long long first = random() % 3 == 0 ? static_cast<long long>(random() % count) : 0;
    const long long last = random() % 3 == 0 ? first + static_cast<long long>(random() % (count - first + 1)) : count;
    const long long stop = random() % 2 ? static_cast<long long>(random() % (text.size() + 1)) : TGridScanner::kNoStop;
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", window " << step << ", cells " << first << " to "
                                      << last << ", stop " << stop);
    // The scanner starts at the first token to read, as the readers place it.
    const std::size_t from = first == 0 ? 0 : starts[static_cast<std::size_t>(first)];
    TTrickleBuffer buffer(text.substr(from), step);
    std::istream in(&buffer);
    TGridScanner scanner(in);
    std::vector<TTaken> taken;
    const long long reached = scanner.ReadCellRange(
        kColumns, first, last, stop - static_cast<long long>(from) < 0 ? 0 : stop - static_cast<long long>(from),
        [&taken](const char* token, std::size_t length, TCellPlace place) {
          taken.push_back({std::string(token, length), place.column, place.row});
        });
    std::vector<TTaken> expected;
    long long cell = first;
    for (; cell < last && static_cast<long long>(starts[static_cast<std::size_t>(cell)]) < stop; ++cell)
      expected.push_back({tokens[static_cast<std::size_t>(cell)], static_cast<long>(cell % kColumns),
                          static_cast<long>(cell / kColumns)});
    ASSERT_EQ(reached, cell);
    ASSERT_EQ(taken.size(), expected.size());
    for (std::size_t i = 0; i < taken.size(); ++i) ASSERT_TRUE(taken[i] == expected[i]) << "cell " << first + i;
    // The scanner stands just after the last token read.
    if (!expected.empty() && cell == last) {
      const std::size_t end =
          starts[static_cast<std::size_t>(cell - 1)] + tokens[static_cast<std::size_t>(cell - 1)].size();
      ASSERT_EQ(scanner.Consumed(), static_cast<long long>(end - from));
    }
  }
}

// The cell rule of the test below: "null" reads as kNullValue, and any other text
// that is no decimal is refused at its place.
const double kNullValue = -7777.25;
double NullOrRefused(const char* text, std::size_t length, TCellPlace place) {
  if (std::string(text, length) == "null") return kNullValue;
  TGridFault fault(TGridFault::TKind::CellNotANumber);
  fault.place = place;
  throw fault;
}

std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(GridScannerRefill, DecimalsAreReadAsTheParserAndTheRuleReadEachToken) {
  // Mostly short decimals, which machines with the vector units read a block at a
  // time, among longer decimals, "null", runs of white space longer than a block
  // and, in some texts, a token the rule refuses; through windows of many sizes,
  // whole or from a cell on, up to a cell, a stop at any byte or past the text's
  // end. The values (bit for bit), where the reading stops and the fault with its
  // place must be those of reading a plain split token by token.
  const char* const kLong[] = {"-123456.789012", "1e5", "2.5e-3", "0.30000000000000004", "123456789", "+7"};
  const char* const kRefused[] = {"1.2.3", "x", "--1", "1-", "nan"};
  const long kColumns = 13;
  std::mt19937_64 random(58);
  for (int trial = 0; trial < 400; ++trial) {
    std::string text;
    std::vector<std::size_t> starts;
    std::vector<std::string> tokens;
    const int count = 1 + static_cast<int>(random() % 700);
    const bool withRefused = trial % 4 == 0;
    for (int i = 0; i < count; ++i) {
      const auto kind = random() % 1000;
      if (i > 0 || random() % 2) text += kind % 7 == 0 ? "\r\n" : kind % 11 == 0 ? std::string(70, ' ') : " ";
      std::string token;
      if (withRefused && kind < 3) {
        token = kRefused[random() % (sizeof kRefused / sizeof kRefused[0])];
      } else if (kind < 20) {
        token = "null";
      } else if (kind < 50) {
        token = kLong[random() % (sizeof kLong / sizeof kLong[0])];
      } else {
        token = random() % 3 == 0 ? "-" : "";
        const std::size_t digits = 1 + random() % (7 - token.size());
        for (std::size_t d = 0; d < digits; ++d) token += static_cast<char>('0' + random() % 10);
        if (random() % 2) token.insert(token.size() - random() % (digits + 1), ".");
      }
      starts.push_back(text.size());
      tokens.push_back(token);
      text += token;
    }
    text += "\n";
    const std::size_t steps[] = {5, 63, 64, 65, 200, 4096, text.size()};
    const std::size_t step = steps[random() % (sizeof steps / sizeof steps[0])];
    const long long first = random() % 3 == 0 ? static_cast<long long>(random() % count) : 0;
    long long last = random() % 3 == 0 ? first + static_cast<long long>(random() % (count - first + 1)) : count;
    if (random() % 8 == 0) last = count + 1 + static_cast<long long>(random() % 40);
    const long long stop = random() % 2 ? static_cast<long long>(random() % (text.size() + 1)) : TGridScanner::kNoStop;
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", window " << step << ", cells " << first << " to "
                                      << last << ", stop " << stop);

    // Token by token: each value, up to the first token refused or the end.
    std::vector<double> expected;
    long long cell = first;
    bool refused = false;
    for (; cell < last && cell < count && static_cast<long long>(starts[static_cast<std::size_t>(cell)]) < stop;
         ++cell) {
      const std::string& token = tokens[static_cast<std::size_t>(cell)];
      double value;
      if (!TDecimalParser::Parse(token.data(), token.size(), value)) value = kNullValue;
      if (token != "null" && value == kNullValue) {
        refused = true;
        break;
      }
      expected.push_back(value);
    }
    const bool endsEarly = !refused && cell == count && cell < last;

    const std::size_t from = first == 0 ? 0 : starts[static_cast<std::size_t>(first)];
    TTrickleBuffer buffer(text.substr(from), step);
    std::istream in(&buffer);
    TGridScanner scanner(in);
    std::vector<double> out(static_cast<std::size_t>(std::max(last, static_cast<long long>(count)) - first), 0.5);
    const long long fromStop = stop - static_cast<long long>(from) < 0 ? 0 : stop - static_cast<long long>(from);
    try {
      const long long reached = scanner.ReadDecimalRange(kColumns, first, last, fromStop, out.data(), NullOrRefused,
                                                         TGridScanner::TOutMemory::Written);
      ASSERT_FALSE(refused || endsEarly) << "no fault";
      ASSERT_EQ(reached, cell);
    } catch (const TGridFault& fault) {
      ASSERT_TRUE(refused || endsEarly) << "fault of kind " << static_cast<int>(fault.kind);
      ASSERT_EQ(fault.kind, refused ? TGridFault::TKind::CellNotANumber : TGridFault::TKind::UnexpectedEnd);
      ASSERT_EQ(fault.place.column, cell % kColumns);
      ASSERT_EQ(fault.place.row, cell / kColumns);
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(Bits(out[i]), Bits(expected[i])) << "cell " << first + static_cast<long long>(i);
    if (!refused && !endsEarly && !expected.empty() && cell == last) {
      const std::size_t end =
          starts[static_cast<std::size_t>(cell - 1)] + tokens[static_cast<std::size_t>(cell - 1)].size();
      ASSERT_EQ(scanner.Consumed(), static_cast<long long>(end - from));
    }
  }
}
}  // namespace
