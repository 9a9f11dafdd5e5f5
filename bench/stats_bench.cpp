// Whole-file statistics over a generated recording of 10^6 samples at 40 Hz (about seven hours)
// with the 36 channels of the table, handed over in half-overlapping splits of 200,000 samples:
// hourly periods without and with medians. The baseline is one plain pass summing every value of
// every channel once, the least any statistics over the same data must read.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "channels/whole_file_statistics.h"

namespace {

constexpr std::int64_t samples = 1'000'000;
constexpr std::int64_t split = 200'000;

struct Recording {
    std::vector<std::int32_t> ms, s, mi, h, d, mo, y;
    std::vector<std::vector<std::int32_t>> channels;
};

const Recording& recording() {
    static const Recording r = [] {
        Recording out;
        std::mt19937 g(11);
        std::uniform_int_distribution<std::int32_t> v(0, 360 * 500);
        for (std::int64_t i = 0; i < samples; ++i) {
            const std::int64_t ms = i * 25, t = 9 * 3600 + ms / 1000;
            out.ms.push_back(static_cast<std::int32_t>(ms % 1000));
            out.s.push_back(static_cast<std::int32_t>(t % 60));
            out.mi.push_back(static_cast<std::int32_t>(t / 60 % 60));
            out.h.push_back(static_cast<std::int32_t>(t / 3600 % 24));
            out.d.push_back(static_cast<std::int32_t>(1 + t / 86400));
            out.mo.push_back(5);
            out.y.push_back(2024);
        }
        out.channels.assign(vekt::stats_fixed_channels, std::vector<std::int32_t>(static_cast<std::size_t>(samples)));
        for (auto& c : out.channels)
            for (auto& x : c) x = v(g);
        return out;
    }();
    return r;
}

vekt::StatsSplit split_at(const Recording& r, std::int64_t from, std::int64_t n) {
    vekt::StatsSplit s;
    s.whole_start = from;
    s.samples = n;
    s.millis = r.ms.data() + from;
    s.seconds = r.s.data() + from;
    s.minutes = r.mi.data() + from;
    s.hours = r.h.data() + from;
    s.days = r.d.data() + from;
    s.months = r.mo.data() + from;
    s.years = r.y.data() + from;
    const auto& table = vekt::whole_file_stats_channels();
    for (std::size_t c = 0; c < table.size(); ++c) s.sources.push_back({r.channels[c].data() + from, table[c].divisor, nullptr});
    return s;
}

void run_stats(benchmark::State& state, bool medians) {
    const Recording& r = recording();
    std::size_t rows = 0;
    for (auto _ : state) {
        vekt::WholeFileStatsCollector col(vekt::whole_file_stats_columns(0), false, medians);
        for (std::int64_t from = 0; from < samples; from += split / 2)
            col.feed(split_at(r, from, std::min(split, samples - from)));
        rows = col.records().size();
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * samples * vekt::stats_fixed_channels);
    state.counters["rows"] = static_cast<double>(rows);
}

void stats_hourly(benchmark::State& state) { run_stats(state, false); }
BENCHMARK(stats_hourly)->Name("stats/hourly_36_channels_1M_samples")->Unit(benchmark::kMillisecond);

void stats_hourly_medians(benchmark::State& state) { run_stats(state, true); }
BENCHMARK(stats_hourly_medians)->Name("stats/hourly_36_channels_1M_samples_medians")->Unit(benchmark::kMillisecond);

// Baseline: every value of every channel read and summed once.
void stats_baseline(benchmark::State& state) {
    const Recording& r = recording();
    for (auto _ : state) {
        double sum = 0;
        for (const auto& c : r.channels)
            for (std::int32_t x : c) sum += x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * samples * vekt::stats_fixed_channels);
}
BENCHMARK(stats_baseline)->Name("stats/baseline_sum_36_channels_1M_samples")->Unit(benchmark::kMillisecond);

}  // namespace
