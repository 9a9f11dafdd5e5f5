// Sonification: a span of 1,000,000 data samples of a walking animal's acceleration (values
// 0.8 to 1.3 g) at the default sliders' minimum 20, peak 1, range 1, so every data sample gives
// 19 sound samples: the tone computed and written as its big-endian raw file. The baseline writes
// the same number of bytes raw from memory, the least the file alone costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "export/sonify_file.h"

namespace {

constexpr std::int64_t samples = 1'000'000;

const std::vector<double>& span_values() {
    static const std::vector<double> v = [] {
        std::vector<double> out(static_cast<std::size_t>(samples));
        for (std::int64_t i = 0; i < samples; ++i) out[static_cast<std::size_t>(i)] = 1.05 + 0.25 * std::sin(i * 0.013);
        return out;
    }();
    return v;
}

std::string out_path() { return (std::filesystem::temp_directory_path() / "vekt_bench_sonify.raw").string(); }

void sonify_1m(benchmark::State& state) {
    const vekt::SonifySettings s{20, 1, 1};
    std::int64_t n = 0;
    for (auto _ : state) {
        const std::vector<std::int16_t> tone = vekt::sonify_tone(span_values(), s);
        std::string error;
        if (!vekt::write_sonify_file(out_path(), tone, error)) state.SkipWithError(error.c_str());
        n = static_cast<std::int64_t>(tone.size());
    }
    std::filesystem::remove(out_path());
    state.SetItemsProcessed(state.iterations() * samples);
    state.counters["sound_samples"] = static_cast<double>(n);
}
BENCHMARK(sonify_1m)->Name("instruments/sonify_1M_samples")->Unit(benchmark::kMillisecond);

void sonify_baseline(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(vekt::sonify_sample_count(span_values(), {20, 1, 1})) * 2;
    const std::vector<char> block(bytes, 1);
    for (auto _ : state) {
        std::FILE* f = std::fopen(out_path().c_str(), "wb");
        if (f == nullptr) {
            state.SkipWithError("cannot write");
            break;
        }
        benchmark::DoNotOptimize(std::fwrite(block.data(), 1, block.size(), f));
        std::fclose(f);
    }
    std::filesystem::remove(out_path());
    state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(sonify_baseline)->Name("instruments/baseline_raw_write_of_the_tone")->Unit(benchmark::kMillisecond);

}  // namespace
