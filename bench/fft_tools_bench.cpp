// The FFT tools over a split of 1,000,000 samples: the histogram of the sweep channel (Hz x 100
// from 0 to 20 Hz) in 300 bins with its 300 x 150 picture, and the sweep that makes the channel
// and the spectrum rows from a sum of sines in windows of 256 samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "channels/fft_tools.h"

namespace {

constexpr std::size_t samples = 1'000'000;

void fft_histogram_1m(benchmark::State& state) {
    std::vector<std::int32_t> sweep(samples);
    for (std::size_t i = 0; i < samples; ++i) sweep[i] = static_cast<std::int32_t>(i * 7919 % 2001);
    for (auto _ : state) {
        const vekt::FftHistogram h = vekt::fft_histogram(sweep, 300, nullptr);
        const std::vector<std::uint32_t> picture = vekt::fft_histogram_picture(h, 300, 150);
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * samples));
}
BENCHMARK(fft_histogram_1m)->Name("instruments/fft_histogram_1M_samples")->Unit(benchmark::kMillisecond);

void fft_sweep_1m(benchmark::State& state) {
    std::vector<double> v(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / 100.0;
        v[i] = std::sin(2 * std::numbers::pi * 5 * t) + 0.4 * std::sin(2 * std::numbers::pi * 12 * t);
    }
    for (auto _ : state) {
        const vekt::FftSweep s = vekt::fft_sweep(v, 256, 100.0);
        benchmark::DoNotOptimize(s.frequency_hz.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * samples));
}
BENCHMARK(fft_sweep_1m)->Name("instruments/fft_sweep_1M_samples_width_256")->Unit(benchmark::kMillisecond);

}  // namespace
