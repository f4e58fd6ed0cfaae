// Times one map operation in a fresh process: the first call, then the median of
// the warm calls, the peak memory the first call adds, and a checksum of the
// result that bench/map_ops_numpy.py computes for the same work with numpy.
//
// Usage: map_ops_bench OPERATION SIDE WARM_CALLS
//   OPERATION  add | divide | average | round | subdivide | insert | bilinear
//   SIDE       the maps are SIDE x SIDE cells of size 1 (1000: 1M cells, 4000: 16M)
// Prints one line: first=<s> warm=<s> peak=<bytes> checksum=<hex> cells=<n>
//
// The inputs come from a formula on integers that numpy evaluates bit for bit
// alike (see MakeValue), so both sides work on identical maps.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TAxis.h"
#include "TMap.h"
#include "TMapTools.h"
#include "TPoint.h"

namespace {
using MapPtr = std::unique_ptr<TMap>;

const double kNoData = -9999;
const int kStackSize = 10;
const int kSubdivideFactor = 2;
const double kInterpolatedCellSize = 0.5;
const std::uint64_t kSeedStride = 0x9E3779B97F4A7C15ull;
const std::uint64_t kMixer = 0xD1B54A32D192ED03ull;
const int kMixShift = 29;
const std::uint64_t kValueSteps = 1000001;  // values -500.000 .. 500.000 in steps of 0.001
const double kValueScale = 1000.0;
const double kValueOffset = 500.0;
const std::uint64_t kNoDataEvery = 97;

// Cell n of map `seed`: a value with three decimals in [-500, 500], or no data
// in about one cell in 97.
double MakeValue(std::uint64_t n, std::uint64_t seed) {
  std::uint64_t h = (n + 1 + seed * kSeedStride) * kMixer;
  h ^= h >> kMixShift;
  if (h % kNoDataEvery == 0) return kNoData;
  return static_cast<double>(h % kValueSteps) / kValueScale - kValueOffset;
}

// A columns x rows map of cell size 1 whose north-western corner is (west, north),
// laid out as the grid reader lays it out: X edges ascending, Y edges descending.
MapPtr MakeMap(long columns, long rows, double west, double north, std::uint64_t seed) {
  auto map = std::make_unique<TMap>(1.0, columns, rows);
  TAxis xEdges(1.0), yEdges(1.0);
  double x = west, y = north;
  for (long k = 0; k <= columns; ++k, x += 1.0) xEdges.AddPoint(new TPoint(x, north));
  for (long k = 0; k <= rows; ++k, y -= 1.0) yEdges.AddPoint(new TPoint(west, y));
  map->SetXAxisInterval(&xEdges);
  map->SetYAxisInterval(&yEdges);
  for (long row = 0; row < rows; ++row)
    for (long column = 0; column < columns; ++column)
      map->MbrVecValues[row][column] = MakeValue(static_cast<std::uint64_t>(row * columns + column), seed);
  return map;
}

// Sum over the cells in row-major order k of mix(bits(cell)) x (2k + 1), modulo
// 2^64, where mix spreads the high bits over the low ones (integral values have
// their low bits all zero).
std::uint64_t Checksum(const TMap* map) {
  std::uint64_t sum = 0, k = 0;
  for (const auto& row : map->MbrVecValues)
    for (double cell : row) {
      std::uint64_t bits;
      std::memcpy(&bits, &cell, sizeof bits);
      sum += (bits ^ bits >> kMixShift) * kMixer * (2 * k + 1);
      ++k;
    }
  return sum;
}

// The process's resident and peak resident memory, in bytes.
long StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(key);
  while (std::getline(status, line))
    if (line.compare(0, length, key) == 0) return std::atol(line.c_str() + length) * 1024;
  return -1;
}

// Resets the peak resident memory to the current figure.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct TWork {
  std::vector<MapPtr> Inputs;
  // Runs the operation once and returns what it built, or the map it changed.
  std::function<MapPtr()> Run;
  // Whether Run returns a new map (freed outside the timing) or an input it changed.
  bool ReturnsNew = true;
};

TWork MakeWork(const std::string& operation, long side) {
  TWork work;
  auto& in = work.Inputs;
  if (operation == "add" || operation == "divide") {
    in.push_back(MakeMap(side, side, 0, static_cast<double>(side), 0));
    in.push_back(MakeMap(side, side, 0, static_cast<double>(side), 1));
    const bool add = operation == "add";
    work.Run = [&in, add] { return MapPtr(add ? TMapTools::Add(in[0].get(), in[1].get())
                                              : TMapTools::Divide(in[0].get(), in[1].get())); };
  } else if (operation == "average") {
    for (int m = 0; m < kStackSize; ++m) in.push_back(MakeMap(side, side, 0, static_cast<double>(side), m));
    work.Run = [&in] {
      std::vector<TMap*> stack;
      for (auto& map : in) stack.push_back(map.get());
      return MapPtr(TMapTools::Average(stack));
    };
  } else if (operation == "round") {
    in.push_back(MakeMap(side, side, 0, static_cast<double>(side), 0));
    work.Run = [&in] { return MapPtr(TMapTools::RoundContents(in[0].get())); };
  } else if (operation == "subdivide") {
    in.push_back(MakeMap(side, side, 0, static_cast<double>(side), 0));
    work.Run = [&in] { return MapPtr(TMapTools::Subdivide(in[0].get(), kSubdivideFactor)); };
  } else if (operation == "insert") {
    // A map of half the side, its cells aligned with the destination's, with its
    // north-western corner a quarter of the side in from the destination's.
    const long offset = side / 4;
    in.push_back(MakeMap(side, side, 0, static_cast<double>(side), 0));
    in.push_back(MakeMap(side / 2, side / 2, static_cast<double>(offset), static_cast<double>(side - offset), 1));
    work.ReturnsNew = false;
    work.Run = [&in] {
      TMapTools::Insert(in[0].get(), in[1].get());
      return MapPtr();
    };
  } else if (operation == "bilinear") {
    in.push_back(MakeMap(side, side, 0, static_cast<double>(side), 0));
    work.Run = [&in] { return MapPtr(TMapTools::BilinearInterpolate(in[0].get(), kInterpolatedCellSize)); };
  } else {
    std::fprintf(stderr, "unknown operation %s\n", operation.c_str());
    std::exit(2);
  }
  return work;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "Usage: map_ops_bench OPERATION SIDE WARM_CALLS\n");
    return 2;
  }
  const std::string operation = argv[1];
  const long side = std::atol(argv[2]);
  const int warmCalls = std::atoi(argv[3]);
  TWork work = MakeWork(operation, side);

  MapPtr result;
  const long before = StatusBytes("VmRSS:");
  ResetPeak();
  const double first = Seconds([&] { result = work.Run(); });
  const long peak = StatusBytes("VmHWM:") - before;
  const TMap* shown = work.ReturnsNew ? result.get() : work.Inputs[0].get();
  const std::uint64_t checksum = Checksum(shown);
  const long cells = shown->GetXDim() * shown->GetYDim();

  std::vector<double> warm;
  for (int k = 0; k < warmCalls; ++k) {
    result.reset();
    warm.push_back(Seconds([&] { result = work.Run(); }));
  }
  std::sort(warm.begin(), warm.end());
  const double median = warm.empty() ? 0 : warm[warm.size() / 2];
  std::printf("first=%.6f warm=%.6f peak=%ld checksum=%016llx cells=%ld\n", first, median, peak,
              static_cast<unsigned long long>(checksum), cells);
  return 0;
}
