// Peak detection over a light signal of 10,000,000 samples: a cell every 500 samples (a single
// dip or a dip-peak-dip of 120 samples on a baseline of 0), measured into cells with their
// turning points and widths at half maximum. Baseline: a plain pass that finds each sample's
// minimum against a running value, the least a detector must read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "channels/cytometry.h"

namespace {

constexpr std::size_t samples = 10'000'000;

const std::vector<std::int32_t>& light() {
    static const std::vector<std::int32_t> v = [] {
        std::vector<std::int32_t> x(samples, 0);
        for (std::size_t c = 0; c + 500 <= samples; c += 500) {
            const bool triple = c / 500 % 2 == 1;
            for (int k = 0; k < 120; ++k) {
                const double t = k / 120.0;
                const double single = -std::sin(3.14159265358979 * t);
                const double pair = -std::abs(std::sin(2 * 3.14159265358979 * t)) * (1 - 0.3 * std::sin(3.14159265358979 * t));
                x[c + 50 + static_cast<std::size_t>(k)] = static_cast<std::int32_t>(60000 * (triple ? pair : single));
            }
        }
        return x;
    }();
    return v;
}

void peak_detection_10m(benchmark::State& state) {
    const std::vector<std::int32_t>& x = light();
    for (auto _ : state) {
        const vekt::MeasuredCells m = vekt::measure_cells(x, {2, 2, 150});
        benchmark::DoNotOptimize(m.cells.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * samples));
}
BENCHMARK(peak_detection_10m)->Name("instruments/peak_detection_10M_samples")->Unit(benchmark::kMillisecond);

void peak_detection_baseline(benchmark::State& state) {
    const std::vector<std::int32_t>& x = light();
    for (auto _ : state) {
        const auto lowest = std::min_element(x.begin(), x.end());
        benchmark::DoNotOptimize(lowest);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * samples));
}
BENCHMARK(peak_detection_baseline)->Name("instruments/baseline_min_of_the_light_signal")->Unit(benchmark::kMillisecond);

}  // namespace
