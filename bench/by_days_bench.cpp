// The date passes of "Load/export by days" over the clock planes of a long recording: 50 million
// samples at 40 Hz (about 14.5 days). Each pass is one walk over the planes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "export/by_days_dates.h"
#include "store/channel_store.h"

namespace {

constexpr std::int64_t samples = 50'000'000;
constexpr int rate = 40;

// A logger clock from 10:00:00 on day counter 1.
void fill_logger_clock(vekt::DayCounterInfo& p) {
    p.allocate(samples, 2, 17);
    for (std::int64_t i = 0; i < samples; ++i) {
        const std::int64_t t = 36000 + i / rate;
        const auto k = static_cast<std::size_t>(i);
        p.day[k] = static_cast<std::uint16_t>(1 + t / 86400);
        p.hour[k] = static_cast<std::uint8_t>(t / 3600 % 24);
        p.minute[k] = static_cast<std::uint8_t>(t / 60 % 60);
        p.second[k] = static_cast<std::uint8_t>(t % 60);
    }
}

void by_days_passes(benchmark::State& state) {
    vekt::DayCounterInfo p;
    vekt::DayStart st;
    st.date = {28, 2, 2016};
    st.hour = 8;  // the recorded 10:00:00 becomes 08:00:00: every sample is shifted
    st.start_sample = 146000;
    std::int64_t days = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fill_logger_clock(p);
        state.ResumeTiming();
        vekt::dates_from_start_sample(p, st);
        vekt::apply_start_time(p, st);
        vekt::calendar_pass(p);
        benchmark::DoNotOptimize(vekt::check_day_alignment(p).count);
        days = static_cast<std::int64_t>(vekt::find_day_segments(p, samples).samples_per_day.size());
    }
    state.SetItemsProcessed(state.iterations() * samples);
    state.counters["days"] = static_cast<double>(days);
}
BENCHMARK(by_days_passes)->Name("by_days/date_passes_50M_samples")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
