// The X11 host's work per paint at a scale: enlarging the pet's picture (its
// largest window, 72 x 48) into blocks, and reducing a screen read back, at
// 16 and 32 bits per pixel. At scale 1 neither runs. Start at Enlarge.
#include <benchmark/benchmark.h>

#include <vector>

#include "hosts/x11/x11host.h"

namespace {

constexpr int kW = 72, kH = 48;

void Enlarge(benchmark::State& state) {
  const int bytes = int(state.range(0)) / 8, s = int(state.range(1));
  std::vector<uint8_t> src(size_t(kW * kH * bytes), 0x5A), big(size_t(kW * kH * bytes * s * s));
  for (auto _ : state) {
    winapi::x11Enlarge(src.data(), kW * bytes, kW, kH, bytes, s, big.data(), kW * s * bytes);
    benchmark::DoNotOptimize(big.data());
  }
}
BENCHMARK(Enlarge)->ArgsProduct({{16, 32}, {2, 3}});

void Reduce(benchmark::State& state) {
  const int bytes = int(state.range(0)) / 8, s = int(state.range(1));
  std::vector<uint8_t> big(size_t(kW * kH * bytes * s * s), 0x5A), small(size_t(kW * kH * bytes));
  for (auto _ : state) {
    winapi::x11Reduce(big.data(), kW * s * bytes, kW, kH, bytes, s, small.data(), kW * bytes);
    benchmark::DoNotOptimize(small.data());
  }
}
BENCHMARK(Reduce)->ArgsProduct({{16, 32}, {2, 3}});

}  // namespace

BENCHMARK_MAIN();
