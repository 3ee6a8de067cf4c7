// Core micro-benchmarks (run by ./kelvara bench).
#include <benchmark/benchmark.h>

#include "kelvara/julian.hpp"

static void BM_JulianDateYear(benchmark::State& state) {
  for (auto _ : state) {
    double sum = 0;
    for (int d = 1; d <= 365; ++d) sum += kelvara::julianDate(2025, 1 + (d % 12), 1 + (d % 28));
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_JulianDateYear);
