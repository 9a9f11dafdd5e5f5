#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// memcpy of a 1,000,000-sample channel: the floor every per-sample pass is compared against.
static void baseline_memcpy_channel(benchmark::State& state) {
    std::vector<int> src(1'000'000, 7), dst(1'000'000);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(int));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size() * sizeof(int)));
}
BENCHMARK(baseline_memcpy_channel)->Unit(benchmark::kMillisecond);
