// GPS: the whole-file synchronisation of 20,000 fixes to a 100,000,000-sample file (fix index
// built by time, one cursor over the samples' clock), and the dead-reckoned track of a
// 1,000,000-sample split, each with a plain pass over the same input as baseline.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "channels/dead_reckoning.h"
#include "input/calendar.h"
#include "input/gps_fixes.h"
#include "input/gps_sync.h"
#include "store/channel_store.h"

namespace {

using namespace vekt;

// At kRate this is 2,500,000 seconds, or 28.9 days, so the clock planes run from day 1 to day 29
// and stay inside March. A longer recording would need the month plane to change as well.
constexpr std::int64_t kFileSamples = 100'000'000;
constexpr int kRate = 40;
constexpr int kFixes = 20'000;

// The clock planes of a 40 Hz recording from 1 March 2021 00:00:00 (day of month running on).
const DayCounterInfo& big_clock() {
    // Built once, on the first call, and shared by reference afterwards. The benchmark fetches it
    // before its timed loop, so filling the planes is not measured.
    static DayCounterInfo d = [] {
        DayCounterInfo c;
        c.allocate_uninitialised(kFileSamples);
        for (std::int64_t i = 0; i < kFileSamples; ++i) {
            // Integer division gives 40 consecutive samples the same second: samples 0 to 39 are
            // second 0, sample 40 starts second 1.
            const std::int64_t s = i / kRate;
            const auto u = static_cast<std::size_t>(i);
            c.day[u] = static_cast<std::uint16_t>(1 + s / 86400);
            c.hour[u] = static_cast<std::uint8_t>(s / 3600 % 24);
            c.minute[u] = static_cast<std::uint8_t>(s / 60 % 60);
            c.second[u] = static_cast<std::uint8_t>(s % 60);
            c.month[u] = 3;
            c.year[u] = 21;
        }
        return c;
    }();
    return d;
}

// 20,000 fixes spread over the recording's 2,500,000 seconds.
GpsTable fixes_over_file() {
    std::string csv;
    // The longest row is 42 characters, so 48 per fix lets the text grow without reallocating.
    csv.reserve(kFixes * 48);
    const std::int64_t seconds = kFileSamples / kRate;
    char line[96];
    for (int k = 0; k < kFixes; ++k) {
        // Fixes lie 125 seconds apart, starting at second 3. The last, k = 19,999, falls at second
        // 2,499,878, still inside the recording.
        const std::int64_t s = static_cast<std::int64_t>(k) * seconds / kFixes + 3;
        // Whole days go into the date and the rest into the time of day: k = 1000 gives s =
        // 125,003, which is one day and 38,603 seconds, written as 2/3/2021,10:43:23.
        const CivilDate d = civil_from_days(days_from_civil(2021, 3, 1) + s / 86400);
        const std::int64_t t = s % 86400;
        std::snprintf(line, sizeof line, "%d/%d/%lld,%02lld:%02lld:%02lld,%.6f,%.6f,%d\n", d.day, d.month,
                      static_cast<long long>(d.year), static_cast<long long>(t / 3600), static_cast<long long>(t / 60 % 60),
                      static_cast<long long>(t % 60), 51.0 + k * 1e-5, -4.0 + k * 1e-5, k % 100);
        csv += line;
    }
    GpsTable table;
    read_gps_comma_text(csv, false, table);
    return table;
}

void gps_sync_whole_file(benchmark::State& state) {
    const DayCounterInfo& clock = big_clock();
    const GpsTable table = fixes_over_file();
    // A skip raised before the loop leaves it with no iterations, so a short table gives an error
    // and not a time for less work.
    if (table.GPS_coords != kFixes) state.SkipWithError("fixes not read");
    std::size_t marked = 0;
    for (auto _ : state) {
        // The index is rebuilt in each iteration, so the reported time covers both building it and
        // the pass over the clock.
        const GpsTimeIndex index = build_gps_time_index(table, 0);
        const GpsFullSync full = sync_total_gps(table, index, clock);
        marked = full.sample.size();
        benchmark::DoNotOptimize(full.gps_full_sync_gps_hist.data());
    }
    // Baseline: one plain pass over the second plane.
    const auto t0 = std::chrono::steady_clock::now();
    std::uint64_t sum = 0;
    for (std::int64_t i = 0; i < kFileSamples; ++i) sum += clock.second[static_cast<std::size_t>(i)];
    // Without a use of the sum the compiler could drop the whole baseline loop.
    benchmark::DoNotOptimize(sum);
    const double base = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["fixes_marked"] = static_cast<double>(marked);
    state.counters["baseline_pass_ms"] = base * 1000.0;
    // The library multiplies this by the iteration count and divides by the measured time, so the
    // value given is the samples of one iteration.
    state.counters["samples_per_s"] = benchmark::Counter(static_cast<double>(kFileSamples), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(gps_sync_whole_file)->Name("gps/sync_20k_fixes_100M_samples")->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr std::size_t kSplit = 1'000'000;

struct SplitChannels {
    std::vector<std::int32_t> speed, heading, pitch, pressure, marked, fix;
    // The vectors start at zero: marked stays so throughout, and fix stays so except where a fix
    // is set below.
    SplitChannels() : speed(kSplit), heading(kSplit), pitch(kSplit), pressure(kSplit), marked(kSplit), fix(kSplit) {
        for (std::size_t i = 0; i < kSplit; ++i) {
            speed[i] = static_cast<std::int32_t>((0.5 + 0.3 * std::sin(static_cast<double>(i) / 700.0)) * 4096);
            // Turns 0.01 degree per sample and wraps every 36,000 samples; sample 9,000 is 90
            // degrees, stored as 368,640.
            heading[i] = static_cast<std::int32_t>(std::fmod(static_cast<double>(i) / 100.0, 360.0) * 4096);
            pitch[i] = static_cast<std::int32_t>(10 * 500 * std::sin(static_cast<double>(i) / 300.0));
            pressure[i] = 100000 + static_cast<std::int32_t>(i % 5000);
            // The last sample of each block of 4,000 carries a fix number counted from 1: sample
            // 3,999 gets 1 and sample 999,999 gets 250. Zero means no fix here.
            if (i % 4000 == 3999) fix[i] = static_cast<std::int32_t>(i / 4000 + 1);
        }
    }
    DrChannels channels() const { return {speed, heading, pitch, pressure, marked, fix}; }
};

void dr_track(benchmark::State& state) {
    // Static, so all the argument pairs run on the same input, built once.
    static const SplitChannels ch;
    DrSettings s;
    s.dr_height_mode = 2;
    s.dr_start_longitude = -4;
    s.dr_start_latitude = 51;
    const bool correct = state.range(0) != 0;
    GpsTable table;
    if (correct) {
        std::string csv;
        char line[96];
        // 250 rows, one second apart, to match the fix numbers 1 to 250 in the split.
        for (int k = 0; k < 250; ++k) {
            std::snprintf(line, sizeof line, "1/3/2021,10:%02d:%02d,%.6f,%.6f,0\n", k / 60, k % 60, 51.0 + k * 1e-4, -4.0 + k * 1e-4);
            csv += line;
        }
        read_gps_comma_text(csv, false, table);
        s.dr_gps_correction = true;
    }
    // Arg 2 rebuilds into the track of the previous call, as a slot does when its settings change;
    // the first build of a slot pays for fresh memory, which on a virtual machine can cost more
    // than the computation.
    const bool reuse = state.range(1) != 0;
    std::size_t points = 0;
    // Declared outside the loop so that the rebuilding case can hand the same track back in each
    // iteration; its first iteration still starts from an empty one.
    DrTrack t;
    for (auto _ : state) {
        if (reuse) {
            build_dead_reckoned_track(s, ch.channels(), correct ? &table : nullptr, 0, kSplit, t);
        } else {
            t = build_dead_reckoned_track(s, ch.channels(), correct ? &table : nullptr, 0, kSplit);
        }
        points = t.longitude.size();
        benchmark::DoNotOptimize(t.longitude.data());
    }
    const auto t0 = std::chrono::steady_clock::now();
    // Offsets into this buffer count elements, while the memcpy sizes count bytes. The timer is
    // already running, so allocating and zeroing its 16,000,000 bytes is part of the figure.
    std::vector<std::int32_t> copy(4 * kSplit);
    std::memcpy(copy.data(), ch.speed.data(), kSplit * 4);
    std::memcpy(copy.data() + kSplit, ch.heading.data(), kSplit * 4);
    std::memcpy(copy.data() + 2 * kSplit, ch.pitch.data(), kSplit * 4);
    std::memcpy(copy.data() + 3 * kSplit, ch.pressure.data(), kSplit * 4);
    benchmark::DoNotOptimize(copy.data());
    const double base = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["points"] = static_cast<double>(points);
    state.counters["memcpy_inputs_ms"] = base * 1000.0;
}
// Each pair is read in the order of the names: range(0) is corrected, range(1) is rebuilt.
BENCHMARK(dr_track)
    ->Name("gps/dead_reckoning_1M_samples")
    ->ArgNames({"corrected", "rebuilt"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
