// Core micro-benchmarks (run by ./kelvara bench): Julian dates, the prayer engine for one day as
// numbers and as the formatted record, and a year of days for one city.
#include <benchmark/benchmark.h>

#include "kelvara/julian.hpp"
#include "kelvara/prayer.hpp"

namespace {

constexpr double kCairoLat = 30.04427, kCairoLon = 31.23525, kCairoOffset = 2;

void BM_JulianDateYear(benchmark::State& state) {
  for (auto _ : state) {
    double sum = 0;
    for (int d = 1; d <= 365; ++d) sum += kelvara::julianDate(2025, 1 + (d % 12), 1 + (d % 28));
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_JulianDateYear);

// One day's six times as hours: the solar computation alone.
void BM_PrayerDayNumeric(benchmark::State& state) {
  const double jd = kelvara::julianDate(2025, 3, 21);
  for (auto _ : state) {
    benchmark::DoNotOptimize(kelvara::dayTimes(jd, kCairoLat, kCairoLon, kCairoOffset, 1));
  }
}
BENCHMARK(BM_PrayerDayNumeric);

// One day's record as the page and the CLI get it: eight "HH:MM" texts.
void BM_PrayerDayFormatted(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(kelvara::timesFor(2025, 3, 21, kCairoLat, kCairoLon, kCairoOffset, 1));
  }
}
BENCHMARK(BM_PrayerDayFormatted);

// The same under a high-latitude rule, in London in June (the rule bounds Fajr and Isha).
void BM_PrayerDayHighLatRule(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        kelvara::recordFor(2025, 6, 21, 51.5074, -0.1278, 1, 1, kelvara::HighLatRule::kAngle));
  }
}
BENCHMARK(BM_PrayerDayHighLatRule);

// A year of formatted days for one city, as a year's timetable needs.
void BM_PrayerYearOneCity(benchmark::State& state) {
  for (auto _ : state) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= 28; ++d) {
        benchmark::DoNotOptimize(
            kelvara::timesFor(2025, m, d, kCairoLat, kCairoLon, kCairoOffset, 1));
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * 12 * 28);
}
BENCHMARK(BM_PrayerYearOneCity);

}  // namespace
