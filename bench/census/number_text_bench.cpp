// Times the number texts of one grid file: TDecimalParser::Parse on every
// cell token, and TGeneralFormatter::Format at six digits (the census's result
// text) on every value read, each in a loop of its own over tokens held in memory.
//
//   census_number_text_bench GRID [REPEATS]
//
// Prints the tokens, the median nanoseconds per token of each loop, and checksums
// of the values read and of the texts made, so that two builds can be held
// against each other.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchMedian.h"
#include "TDecimalParser.h"
#include "TGeneralFormatter.h"

namespace {
const int kDefaultRepeats = 5;
const int kHeaderLines = 6;
const int kResultPrecision = TGeneralFormatter::kDefaultPrecision;

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

template <class Loop>
double NanosecondsPerItem(int repeats, std::size_t items, Loop loop) {
  std::vector<double> times;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    loop();
    times.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(items));
  }
  return Median(times);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "Usage: census_number_text_bench GRID [REPEATS]\n");
    return 2;
  }
  const int repeats = argc == 3 ? std::max(1, std::atoi(argv[2])) : kDefaultRepeats;
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t at = 0;
  for (int line = 0; line < kHeaderLines && at != std::string::npos; ++line) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  struct TToken {
    std::size_t at;
    std::size_t length;
  };
  std::vector<TToken> tokens;
  for (std::size_t i = at == std::string::npos ? text.size() : at; i < text.size();) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsSpace(text[i])) ++i;
    if (i > start) tokens.push_back(TToken{start, i - start});
  }
  if (tokens.empty()) {
    std::fprintf(stderr, "%s: no cell tokens\n", argv[1]);
    return 1;
  }

  std::vector<double> values(tokens.size());
  std::size_t refused = 0;
  const double parse = NanosecondsPerItem(repeats, tokens.size(), [&] {
    refused = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i)
      refused += !TDecimalParser::Parse(text.data() + tokens[i].at, tokens[i].length, values[i]);
  });
  std::uint64_t valueSum = 0;
  for (double value : values) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    valueSum = valueSum * 31 + bits;
  }

  std::uint64_t textSum = 0;
  char out[TGeneralFormatter::kBufferSize];
  const double format = NanosecondsPerItem(repeats, values.size(), [&] {
    textSum = 0;
    for (double value : values) {
      const std::size_t length = TGeneralFormatter::Format(value, kResultPrecision, out);
      for (std::size_t i = 0; i < length; ++i) textSum = textSum * 131 + static_cast<unsigned char>(out[i]);
    }
  });

  std::printf("%zu tokens  %zu refused  parse %.2f ns/token  format %.2f ns/value  values %016llx  texts %016llx\n",
              tokens.size(), refused, parse, format, static_cast<unsigned long long>(valueSum),
              static_cast<unsigned long long>(textSum));
  return 0;
}
