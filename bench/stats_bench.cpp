// Whole-file statistics over a generated recording of 10^6 samples at 40 Hz (about seven hours)
// with the 36 channels of the table, handed over in half-overlapping splits of 200,000 samples:
// hourly periods without and with medians. The baseline is one plain pass summing every value of
// every channel once, the least any statistics over the same data must read.
//
// The same at 10^8 samples (about 29 days): the recording handed over as a list of 100 splits of
// 10^6 samples, each split made afresh in one reused buffer with the clock stopped (a recording of
// that length does not fit in memory: 14.4 GB of channels). "split_list" is the plain run over the
// split list, summing every value of every channel of each split once; the statistics runs take
// the same splits.
//
// With VEKT_STATS_BENCH_DUMP naming a folder, the hourly run without medians leaves there what
// bench/pandas_compare.py needs to check its cells on the same data: "channels.i32" (the 36
// channels' stored integers, channel after channel, little-endian), "channels.txt" (title, divisor
// and whether circular, a line per channel) and "table.csv" (the statistics table as the program
// writes it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "channels/whole_file_statistics.h"
#include "export/whole_file_stats_table.h"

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

// Leaves the recording and the table in the folder VEKT_STATS_BENCH_DUMP names, once a run.
// False when a file could not be written.
bool dump_for_comparison(const Recording& r) {
    static bool done = false;
    const char* dir = std::getenv("VEKT_STATS_BENCH_DUMP");
    if (done || dir == nullptr || *dir == 0) return true;
    done = true;
    vekt::WholeFileStatsCollector col(vekt::whole_file_stats_columns(0), false, false);
    for (std::int64_t from = 0; from < samples; from += split / 2)
        col.feed(split_at(r, from, std::min(split, samples - from)));
    const std::string folder(dir);
    std::ofstream data(folder + "/channels.i32", std::ios::binary);
    for (const auto& c : r.channels)
        data.write(reinterpret_cast<const char*>(c.data()),
                   static_cast<std::streamsize>(c.size() * sizeof(std::int32_t)));
    std::ofstream list(folder + "/channels.txt");
    list.precision(9);
    for (const vekt::StatsChannel& c : vekt::whole_file_stats_channels())
        list << c.title << '\t' << c.divisor << '\t' << (c.circular ? 1 : 0) << '\n';
    std::ofstream table(folder + "/table.csv", std::ios::binary);
    table << vekt::whole_file_stats_table(col.records(), false, {});
    data.close();
    list.close();
    table.close();
    return data && list && table;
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
    if (!medians && !dump_for_comparison(r)) state.SkipWithError("could not write the comparison files");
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

constexpr std::int64_t long_samples = 100'000'000;
constexpr std::int64_t long_split = 1'000'000;

// One split of the long recording, samples [from, from + n): the clock at 40 Hz from 09:00 on day
// 1 and channel values from a hash of sample and channel (0 .. 180,000, as the short recording's).
struct LongSplit {
    std::vector<std::int32_t> ms, s, mi, h, d, mo, y;
    std::vector<std::vector<std::int32_t>> channels;
    void make(std::int64_t from, std::int64_t n) {
        for (auto* v : {&ms, &s, &mi, &h, &d, &mo, &y}) v->resize(static_cast<std::size_t>(n));
        channels.resize(vekt::stats_fixed_channels);
        for (std::int64_t k = 0; k < n; ++k) {
            const std::int64_t i = from + k, ms_all = i * 25, t = 9 * 3600 + ms_all / 1000;
            const auto j = static_cast<std::size_t>(k);
            ms[j] = static_cast<std::int32_t>(ms_all % 1000);
            s[j] = static_cast<std::int32_t>(t % 60);
            mi[j] = static_cast<std::int32_t>(t / 60 % 60);
            h[j] = static_cast<std::int32_t>(t / 3600 % 24);
            d[j] = static_cast<std::int32_t>(1 + t / 86400);
            mo[j] = 5;
            y[j] = 2024;
        }
        for (std::size_t c = 0; c < channels.size(); ++c) {
            auto& v = channels[c];
            v.resize(static_cast<std::size_t>(n));
            for (std::int64_t k = 0; k < n; ++k) {
                std::uint64_t x = static_cast<std::uint64_t>(from + k) * 0x9E3779B97F4A7C15ull + c * 0xBF58476D1CE4E5B9ull;
                x ^= x >> 31;
                v[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(x % 180'001);
            }
        }
    }
    vekt::StatsSplit split(std::int64_t from, std::int64_t n) const {
        vekt::StatsSplit out;
        out.whole_start = from;
        out.samples = n;
        out.millis = ms.data();
        out.seconds = s.data();
        out.minutes = mi.data();
        out.hours = h.data();
        out.days = d.data();
        out.months = mo.data();
        out.years = y.data();
        const auto& table = vekt::whole_file_stats_channels();
        for (std::size_t c = 0; c < table.size(); ++c) out.sources.push_back({channels[c].data(), table[c].divisor, nullptr});
        return out;
    }
};

// Walks the split list; `work` runs on each split with the clock going.
template <class Work>
void over_split_list(benchmark::State& state, LongSplit& buffer, Work&& work) {
    for (std::int64_t from = 0; from < long_samples; from += long_split) {
        const std::int64_t n = std::min(long_split, long_samples - from);
        state.PauseTiming();
        buffer.make(from, n);
        state.ResumeTiming();
        work(buffer, from, n);
    }
}

void long_split_list(benchmark::State& state) {
    LongSplit buffer;
    for (auto _ : state) {
        double sum = 0;
        over_split_list(state, buffer, [&sum](const LongSplit& b, std::int64_t, std::int64_t) {
            for (const auto& c : b.channels)
                for (std::int32_t x : c) sum += x;
        });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * long_samples * vekt::stats_fixed_channels);
}
BENCHMARK(long_split_list)->Name("stats/split_list_36_channels_100M_samples")->Unit(benchmark::kMillisecond)->Iterations(1);

void long_stats(benchmark::State& state, bool medians) {
    LongSplit buffer;
    std::size_t rows = 0;
    for (auto _ : state) {
        vekt::WholeFileStatsCollector col(vekt::whole_file_stats_columns(0), false, medians);
        over_split_list(state, buffer,
                        [&col](const LongSplit& b, std::int64_t from, std::int64_t n) { col.feed(b.split(from, n)); });
        rows = col.records().size();
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * long_samples * vekt::stats_fixed_channels);
    state.counters["rows"] = static_cast<double>(rows);
}

void long_hourly(benchmark::State& state) { long_stats(state, false); }
BENCHMARK(long_hourly)->Name("stats/hourly_36_channels_100M_samples")->Unit(benchmark::kMillisecond)->Iterations(1);

void long_hourly_medians(benchmark::State& state) { long_stats(state, true); }
BENCHMARK(long_hourly_medians)->Name("stats/hourly_36_channels_100M_samples_medians")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
