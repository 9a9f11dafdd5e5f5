// Derived channels of a 1,000,000-sample split: the whole post-load chain and its main parts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "channels/acceleration.h"
#include "channels/magnetometer.h"
#include "app/channels/channel_settings.h"
#include "app/channels/derived_channels.h"
#include "channels/orientation.h"
#include "channels/pressure.h"
#include "channels/smoothing.h"
#include "channels/variance_ppam.h"
#include "store/parallel.h"
#include "support/test_support.h"

namespace {

constexpr std::int64_t split_samples = 1'000'000;

// A workbench holding a synthetic split: noisy acceleration around 1 g, a magnetometer field,
// pressure, second pressure and analogue input.
struct DeriveSplit {
    vekt::testing::TestBench bench;
    DeriveSplit() {
        vekt::Workbench& wb = bench.wb;
        wb.store.allocate(split_samples);
        wb.store.target_events = static_cast<std::int32_t>(split_samples);
        // 25 Hz typed into the rate box.
        wb.controls.set_text("freq_det_val", "25");
        wb.controls.table().at("freq_det_val").on_change(wb);
        std::mt19937 gen(1);
        std::uniform_int_distribution<int> noise(-600, 600);
        for (std::int64_t i = 0; i < split_samples; ++i) {
            const double t = static_cast<double>(i) * 0.01;
            const int ax = static_cast<int>(800 * std::sin(t)) + noise(gen);
            const int ay = static_cast<int>(500 * std::cos(0.7 * t)) + noise(gen);
            const int az = 4000 + noise(gen);
            const int vals[3] = {ax, ay, az};
            for (int a = 0; a < 3; ++a) {
                wb.store.at(a, i) = vals[a];
                wb.store.at(49 + a, i) = vals[a];
            }
            const int mag[3] = {static_cast<int>(4096 * std::cos(0.001 * t)), static_cast<int>(4096 * std::sin(0.001 * t)), 2000};
            for (int a = 0; a < 3; ++a) {
                wb.store.at(3 + a, i) = mag[a];
                wb.store.at(73 + a, i) = mag[a];
                wb.store.at(108 + a, i) = mag[a];
            }
            wb.store.at(7, i) = 100000000 + static_cast<int>(200000 * std::sin(0.001 * t)) + noise(gen);
            wb.store.at(173, i) = 99000000 + noise(gen);
            wb.store.at(8, i) = 500 + noise(gen);
        }
    }
};

// The channels' pages are faulted in by one untimed run: the figures are those of a split switch,
// which finds the store's memory in place (the first load's page faults are the load benchmark's).
void run_ms(benchmark::State& state, void (*body)(vekt::Workbench&)) {
    DeriveSplit split;
    body(split.bench.wb);
    for (auto _ : state) {
        body(split.bench.wb);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * split_samples);
}

void all_channels(benchmark::State& state) {
    DeriveSplit split;
    vekt::derive_all_after_load(split.bench.wb);
    for (auto _ : state) {
        vekt::derive_all_after_load(split.bench.wb);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * split_samples);
    state.counters["threads"] = vekt::worker_threads();
    // Channels the derivation wrote: those that differ from the split as decoded.
    const DeriveSplit decoded;
    int derived = 0;
    for (int c = 0; c < vekt::number_of_channels; ++c) {
        const std::int32_t* a = split.bench.wb.store.channel(c);
        const std::int32_t* b = decoded.bench.wb.store.channel(c);
        derived += std::equal(a, a + split_samples, b) ? 0 : 1;
    }
    state.counters["derived_channels"] = derived;
}

// The same on one core (VEKT_THREADS=1), the baseline of the parallel run.
void all_channels_one_core(benchmark::State& state) {
    const char* before = std::getenv("VEKT_THREADS");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("VEKT_THREADS", "1", 1);
    run_ms(state, [](vekt::Workbench& wb) { vekt::derive_all_after_load(wb); });
    if (before != nullptr) {
        ::setenv("VEKT_THREADS", saved.c_str(), 1);
    } else {
        ::unsetenv("VEKT_THREADS");
    }
}

void recalc_vedba_full(benchmark::State& state) {
    run_ms(state, [](vekt::Workbench& wb) {
        wb.derived.reload_set_accel_mag_offsets = true;
        wb.derived.acc_smoothing_level_adjusted = true;
        vekt::recalc_vedba(wb);
    });
}

void orientation(benchmark::State& state) {
    run_ms(state, [](vekt::Workbench& wb) {
        vekt::smooth_acc_for_compass_heading(wb.store, wb.mirrors, wb.derived);
        vekt::calculate_magnetic_heading(wb);
    });
}

void pressure(benchmark::State& state) {
    run_ms(state, [](vekt::Workbench& wb) {
        vekt::smooth_pressure(wb);
        vekt::smooth_analogue_channel(wb.store, wb.mirrors, wb.derived);
    });
}

void variance_ppam(benchmark::State& state) {
    run_ms(state, [](vekt::Workbench& wb) {
        vekt::create_user_variance_channel_actual(wb);
        vekt::calculate_pam_actual(wb);
    });
}

// The four median channels (pressure and the magnetometer axes) with the default window of 7, on
// one core so that the figure is the filter's own and not the machine's load. Counter: the time
// against one copy of the four source channels.
void median_channels_one_core(benchmark::State& state) {
    const char* before = std::getenv("VEKT_THREADS");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("VEKT_THREADS", "1", 1);
    DeriveSplit split;
    vekt::ChannelStore& store = split.bench.wb.store;
    vekt::median_channels(store, 7);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        vekt::median_channels(store, 7);
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    std::vector<std::int32_t> copy(static_cast<std::size_t>(4 * split_samples));
    const auto c0 = std::chrono::steady_clock::now();
    for (int k = 0; k < 4; ++k) {
        const std::int32_t* src = store.channel(k == 0 ? 7 : 2 + k);
        std::memcpy(copy.data() + k * split_samples, src, sizeof(std::int32_t) * split_samples);
    }
    benchmark::DoNotOptimize(copy.data());
    const double copy_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
    state.SetItemsProcessed(state.iterations() * 4 * split_samples);
    state.counters["times_copy"] = copy_s > 0 ? seconds / static_cast<double>(state.iterations()) / copy_s : 0.0;
    if (before != nullptr) {
        ::setenv("VEKT_THREADS", saved.c_str(), 1);
    } else {
        ::unsetenv("VEKT_THREADS");
    }
}

// Exactly the channels the pandas pipeline of bench/pandas_compare.py derives, with its window of
// 50 samples: static acceleration (14-16), VeDBA, ODBA, VeSBA, pitch and roll (from the static
// acceleration, which the compass channels copy as after a load with equal windows), the smoothed
// pressure and its altitude (one pressure sensor, 1013.25 hPa at sea level). With
// VEKT_PANDAS_BENCH_DUMP naming a folder, the inputs (channels 0-2 and 7) and the derived
// channels are left there for the script, which runs pandas on the same inputs and checks the
// values.
constexpr int pandas_window = 50;
const int pandas_inputs[] = {0, 1, 2, 7};
const int pandas_outputs[] = {14, 15, 16, vekt::ch::vedba, vekt::ch::odba, vekt::ch::vesba, vekt::ch::pitch, vekt::ch::roll,
                              vekt::ch::pressure_sm, vekt::ch::altitude_sm};

void pandas_channels(benchmark::State& state) {
    DeriveSplit split;
    vekt::Workbench& wb = split.bench.wb;
    vekt::ChannelStore& s = wb.store;
    std::fill_n(s.channel(vekt::ch::pressure2), s.target_events, 0);
    wb.mirrors.vedba_window_width_val = pandas_window;
    wb.mirrors.vedba_slider_val = pandas_window;
    wb.mirrors.compass_heading_acc_smoothing_slider_val = pandas_window;
    wb.mirrors.pressure_smoothing_slider_val = pandas_window;
    // The static acceleration with the VeDBA family (one pass: the windows agree, as the hub
    // finds them), the compass acceleration copied from it as after a load, then pitch and roll
    // from it; beside them the pressure (the two read nothing that the other writes).
    const auto derive = [&] {
        std::vector<std::function<void()>> tasks;
        tasks.push_back([&] {
            vekt::compute_static_acceleration_and_vedba_family(s, wb.mirrors, wb.derived);
            vekt::parallel_blocks(s.target_events, 1 << 16, [&s](std::int64_t from, std::int64_t to) {
                for (int a = 0; a < 3; ++a)
                    std::copy(s.channel(vekt::ch::acc_sm_x + a) + from, s.channel(vekt::ch::acc_sm_x + a) + to,
                              s.channel(vekt::ch::compass_acc_x + a) + from);
            });
            vekt::calculate_pitch_and_roll(s, vekt::HeadingSettings{}, wb.mirrors, wb.derived);
        });
        tasks.push_back([&] { vekt::smooth_pressure_with(s, wb.mirrors, wb.derived, 1013.25); });
        vekt::parallel_invoke(std::move(tasks), s.target_events);
    };
    derive();
    for (auto _ : state) {
        derive();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * split_samples);
    state.counters["channels"] = static_cast<double>(std::size(pandas_outputs));
    if (const char* folder = std::getenv("VEKT_PANDAS_BENCH_DUMP")) {
        const auto dump = [&](const char* name, const int* channels, std::size_t count) {
            std::FILE* f = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
            if (f == nullptr) return;
            for (std::size_t k = 0; k < count; ++k)
                std::fwrite(s.channel(channels[k]), sizeof(std::int32_t), static_cast<std::size_t>(split_samples), f);
            std::fclose(f);
        };
        dump("inputs.i32", pandas_inputs, std::size(pandas_inputs));
        dump("derived.i32", pandas_outputs, std::size(pandas_outputs));
    }
}

}  // namespace

BENCHMARK(pandas_channels)->Name("derive/pandas_channels_1M")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(all_channels)->Name("derive/all_channels_1M")->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(all_channels_one_core)->Name("derive/all_channels_1M_one_core")->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(recalc_vedba_full)->Name("derive/recalc_vedba_1M")->Unit(benchmark::kMillisecond);
BENCHMARK(orientation)->Name("derive/orientation_1M")->Unit(benchmark::kMillisecond);
BENCHMARK(pressure)->Name("derive/pressure_analogue_1M")->Unit(benchmark::kMillisecond);
BENCHMARK(median_channels_one_core)->Name("derive/median_channels_1M_one_core")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(variance_ppam)->Name("derive/variance_ppam_1M")->Unit(benchmark::kMillisecond);

namespace {
// One step of the chain with no work in it: the cost of handing eight blocks to the cores and
// waiting for them, which every parallel step of the derivation pays.
void empty_step(benchmark::State& state) {
    std::vector<int> touched(64, 0);
    for (auto _ : state) {
        vekt::parallel_blocks(vekt::worker_threads(), 1, [&](std::int64_t a, std::int64_t b) {
            for (std::int64_t i = a; i < b; ++i) touched[static_cast<std::size_t>(i)] += 1;
        });
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = vekt::worker_threads();
}
}  // namespace
BENCHMARK(empty_step)->Name("derive/empty_parallel_step")->Unit(benchmark::kMicrosecond);
