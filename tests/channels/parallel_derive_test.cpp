// The derived channels are the same whether one core or all of them compute them: a logger file
// chosen through "Select data file" and loaded with "Load data" under VEKT_THREADS=1 and under
// VEKT_THREADS=8 holds bit-identical channels, every one of them, in the first split and in a
// split switched to afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/logger_writer.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "channels/orientation.h"
#include "store/parallel.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

struct Loaded {
    std::int32_t target_events = 0;
    std::vector<std::int32_t> channels;  // channel-major, target_events per channel
    std::vector<std::uint64_t> readouts;  // the value boxes between the white lines, as bit patterns
};

Loaded copy_store(const Workbench& wb) {
    Loaded l;
    l.target_events = wb.store.target_events;
    const std::int32_t* d = wb.store.graph_data.data();
    l.channels.assign(d, d + static_cast<std::int64_t>(l.target_events) * number_of_channels);
    for (const OverlayRow& row : wb.traces.overlay.rows)
        for (double v : row.values) l.readouts.push_back(std::bit_cast<std::uint64_t>(v));
    return l;
}

// Chooses and loads `path` with `split_box` samples per split; with `switch_to` > 1 the split
// navigator then asks for that split and the main loop loads it.
Loaded choose_and_load(const std::string& path, const char* threads, const char* split_box = "1000000",
                       int switch_to = 1) {
    ThreadsVariable v(threads);
    EXPECT_EQ(worker_threads(), std::atoi(threads));
    TestBench b;
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, path, 1});
    wb.controls.table().at("select_file_to_convert_button").on_click(wb);
    wb.controls.set_text("eventsperfile", split_box);
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
    if (switch_to > 1) {
        wb.requests.selecting_data_split_value = switch_to;
        wb.requests.load_new_data = true;
        run_pipeline(wb);
        EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
        EXPECT_EQ(wb.split.split_loaded_tb_value, switch_to);
    }
    return copy_store(wb);
}

void expect_same_channels(const Loaded& one, const Loaded& eight) {
    ASSERT_EQ(eight.target_events, one.target_events);
    EXPECT_FALSE(one.readouts.empty());
    EXPECT_EQ(eight.readouts, one.readouts) << "the value boxes between the white lines";
    for (int c = 0; c < number_of_channels; ++c) {
        const std::size_t n = static_cast<std::size_t>(one.target_events);
        const std::size_t k0 = static_cast<std::size_t>(c) * n;
        if (std::memcmp(one.channels.data() + k0, eight.channels.data() + k0, n * sizeof(std::int32_t)) == 0) continue;
        for (std::size_t i = 0; i < n; ++i) {
            if (one.channels[k0 + i] != eight.channels[k0 + i]) {
                ADD_FAILURE() << "channel " << c << " sample " << i << ": one core " << one.channels[k0 + i]
                              << ", eight " << eight.channels[k0 + i];
                break;
            }
        }
    }
}

bool any_nonzero(const Loaded& l, int c) {
    for (std::int32_t i = 0; i < l.target_events; ++i)
        if (l.channels[static_cast<std::size_t>(c) * static_cast<std::size_t>(l.target_events) + static_cast<std::size_t>(i)] != 0)
            return true;
    return false;
}

// A 40:13:4:4 logger file with acceleration, magnetometer, temperature and pressure: 2,400 sectors
// of 54 samples, long enough for every step to split its work into several blocks.
std::string write_logger(const TempDir& dir) {
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWA;
    o.data_units = 2400;
    o.keep_truth = false;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const std::string path = dir.file("logger" + fx.extension);
    fx.write(path);
    return path;
}

struct OneAndEight {
    Loaded one, eight;
};

// The same file chosen and loaded (and switched to split `switch_to`) on one core and on eight.
OneAndEight load_on_one_and_eight(const std::string& path, const char* split_box, int switch_to) {
    return {choose_and_load(path, "1", split_box, switch_to), choose_and_load(path, "8", split_box, switch_to)};
}

// The `filled` channels hold data, and every channel is the same on one core and on eight.
void expect_filled_and_same(const OneAndEight& l, std::initializer_list<int> filled) {
    for (int c : filled) EXPECT_TRUE(any_nonzero(l.one, c)) << "channel " << c;
    expect_same_channels(l.one, l.eight);
}

TEST(ParallelDerive, EveryChannelOfALoadIsTheSameOnOneCoreAndOnEight) {
    TempDir dir;
    const OneAndEight l = load_on_one_and_eight(write_logger(dir), "1000000", 1);
    ASSERT_EQ(l.one.target_events, 2400 * 54);
    // The families the cores share out really hold data: static acceleration, VeDBA and its
    // smoothing, the smoothed and normalised magnetometer, pitch, roll and heading with their
    // smoothed forms, the Kalman heading, AAV, angular velocity, PPAM and the smoothed pressure.
    expect_filled_and_same(l, {ch::acc_sm_x, ch::vesba, ch::vesba_sm, ch::mag_sm_x, ch::mag_norm_x, ch::pitch,
                               ch::heading, ch::pitch_sm, ch::roll_sm, ch::heading_sm, ch::kalman_heading, ch::aav,
                               ch::angular_velocity, ch::ppam, ch::vedba_sm, ch::acc_vec_sum, ch::pressure_sm,
                               ch::median_pressure, ch::mag_median_x, ch::variance, ch::acc_vec_sum_plus,
                               ch::altitude_sm});
}

TEST(ParallelDerive, ASplitSwitchedToIsTheSameOnOneCoreAndOnEight) {
    TempDir dir;
    // 129,600 samples in splits of 40,000: the third split is switched to after the first.
    const OneAndEight l = load_on_one_and_eight(write_logger(dir), "40000", 3);
    ASSERT_GT(l.one.target_events, 10000);
    expect_filled_and_same(l, {ch::vesba_sm, ch::mag_norm_x, ch::heading_sm, ch::kalman_heading, ch::aav,
                               ch::angular_velocity});
}

// PPAM set to a channel that the chain computes beside the Kalman heading reads that channel as
// the chain leaves it: with the entry chosen in "PPAM channel" and the next split loaded, on eight
// cores, the PPAM of every sample is the smoothed VeDBA less the cubic of the source as the
// finished channels give it.
TEST(ParallelDerive, PpamOfASplitReadsItsSourceAsTheChainLeavesIt) {
    TempDir dir;
    const std::string path = write_logger(dir);
    struct Case {
        const char* entry;
        int channel;
        double divisor;
    };
    const Case cases[] = {{"AAV", ch::aav, 4096.0}, {"Angular velocity", ch::angular_velocity, 4096.0},
                          {"Pitch smoothed", ch::pitch_sm, 500.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ThreadsVariable v("8");
        TestBench b;
        Workbench& wb = b.wb;
        b.fakes.files.choices.push_back({true, path, 1});
        wb.controls.table().at("select_file_to_convert_button").on_click(wb);
        wb.controls.set_text("eventsperfile", "60000");
        wb.controls.table().at("convertnow").on_click(wb);
        run_pipeline(wb);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        const std::vector<std::string>& entries = wb.controls.state("ppam_combo").items;
        const auto at = std::find(entries.begin(), entries.end(), c.entry);
        ASSERT_NE(at, entries.end());
        wb.controls.set_selected("ppam_combo", static_cast<int>(at - entries.begin()));
        wb.controls.set_text("pam_cx_tb", "0.75");
        wb.controls.set_text("pam_d_tb", "0.125");
        wb.requests.selecting_data_split_value = 2;
        wb.requests.load_new_data = true;
        run_pipeline(wb);
        ASSERT_EQ(wb.split.split_loaded_tb_value, 2);
        const std::int64_t n = wb.store.target_events;
        ASSERT_GT(n, 50'000);
        const std::int32_t* src = wb.store.channel(c.channel);
        const std::int32_t* vedba_sm = wb.store.channel(ch::vedba_sm);
        const std::int32_t* ppam = wb.store.channel(ch::ppam);
        std::int64_t moving = 0;
        for (std::int64_t i = 0; i < n; ++i) {
            const double x = src[i] / c.divisor;  // above the -89 minimum in every case here
            const double want = std::trunc((vedba_sm[i] / 4096.0 - (0.75 * x + 0.125)) * 4096.0);
            ASSERT_EQ(ppam[i], static_cast<std::int32_t>(want)) << "sample " << i;
            moving += src[i] != 0 ? 1 : 0;
        }
        EXPECT_GT(moving, n / 2) << "the source channel holds data";
    }
}

TEST(ParallelDerive, BlocksCoverTheRangeOnceWhateverTheThreadCount) {
    for (const char* threads : {"1", "3", "8"}) {
        ThreadsVariable v(threads);
        for (std::int64_t n : {0, 1, 5, 1000, 100'003}) {
            std::vector<int> seen(static_cast<std::size_t>(n), 0);
            parallel_blocks(n, 64, [&](std::int64_t a, std::int64_t b) {
                for (std::int64_t i = a; i < b; ++i) ++seen[static_cast<std::size_t>(i)];
            });
            for (std::int64_t i = 0; i < n; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], 1) << threads << " " << n << " " << i;
        }
    }
}

TEST(ParallelDerive, NestedTasksAndAFailingTaskFinishEveryTask) {
    ThreadsVariable v("4");
    std::vector<int> done(16, 0);
    std::vector<std::function<void()>> outer;
    for (int k = 0; k < 4; ++k) {
        outer.push_back([&done, k] {
            std::vector<std::function<void()>> inner;
            for (int j = 0; j < 4; ++j) inner.push_back([&done, k, j] { done[static_cast<std::size_t>(k * 4 + j)] = 1; });
            parallel_invoke(std::move(inner));
        });
    }
    parallel_invoke(std::move(outer));
    for (int x : done) EXPECT_EQ(x, 1);

    int finished = 0;
    std::vector<std::function<void()>> tasks;
    tasks.push_back([] { throw std::runtime_error("task failed"); });
    for (int k = 0; k < 5; ++k) tasks.push_back([&finished] { __atomic_add_fetch(&finished, 1, __ATOMIC_SEQ_CST); });
    EXPECT_THROW(parallel_invoke(std::move(tasks)), std::runtime_error);
    EXPECT_EQ(finished, 5);
}

// Tasks that keep work space per thread (as the smoothing of the three axes does) and wait for
// blocks of their own: no other task takes the waiting thread's work space meanwhile.
TEST(ParallelDerive, ATaskWaitingForItsBlocksKeepsItsThreadsWorkSpace) {
    ThreadsVariable v("8");
    std::atomic<int> overwritten{0};
    for (int round = 0; round < 20; ++round) {
        std::vector<std::function<void()>> tasks;
        for (int k = 0; k < 12; ++k) {
            tasks.push_back([&overwritten, k] {
                thread_local int owner = -1;
                owner = k;
                parallel_blocks(8, 1, [](std::int64_t, std::int64_t) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                });
                if (owner != k) ++overwritten;
            });
        }
        parallel_invoke(std::move(tasks));
    }
    EXPECT_EQ(overwritten.load(), 0);
}


TEST(ParallelDerive, TasksOverATinySplitRunInOrderOnTheCallingThread) {
    ThreadsVariable v("8");
    const std::thread::id caller = std::this_thread::get_id();
    for (const std::int64_t samples : {std::int64_t{0}, std::int64_t{7}, parallel_min_samples - 1}) {
        std::vector<int> order;
        bool elsewhere = false;
        std::vector<std::function<void()>> tasks;
        for (int k = 0; k < 6; ++k)
            tasks.push_back([&, k] {
                elsewhere = elsewhere || std::this_thread::get_id() != caller;
                order.push_back(k);
            });
        parallel_invoke(std::move(tasks), samples);
        EXPECT_FALSE(elsewhere) << samples;
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5})) << samples;
    }
    // A failing task still lets the later ones run, and its failure comes back to the caller.
    int finished = 0;
    std::vector<std::function<void()>> tasks;
    tasks.push_back([] { throw std::runtime_error("task failed"); });
    for (int k = 0; k < 3; ++k) tasks.push_back([&finished] { ++finished; });
    EXPECT_THROW(parallel_invoke(std::move(tasks), 10), std::runtime_error);
    EXPECT_EQ(finished, 3);
}

// Pitch, roll and heading by the tilt method of a split whose field has no horizontal part over two
// stretches (the first at the split's start, the second across the blocks the cores share): each
// sample of a stretch keeps the heading before it (0 at the start), on one core and on eight.
TEST(ParallelDerive, AHeadingWithoutAFieldKeepsTheOneBeforeItAcrossTheBlocks) {
    constexpr std::int64_t n = 200'000, lead_end = 30'000, gap_begin = 60'000, gap_end = 140'000;
    auto angles = [&](const char* threads) {
        ThreadsVariable v(threads);
        ChannelStore s;
        s.allocate(n);
        s.target_events = static_cast<std::int32_t>(n);
        for (std::int64_t i = 0; i < n; ++i) {
            s.at(ch::compass_acc_x, i) = static_cast<std::int32_t>(300 * std::sin(i * 1e-3));
            s.at(ch::compass_acc_x + 2, i) = 4000;
            if (i < lead_end || (i >= gap_begin && i < gap_end)) continue;
            s.at(ch::mag_norm_x, i) = static_cast<std::int32_t>(4096 * std::cos(i * 2e-5));
            s.at(ch::mag_norm_x + 1, i) = static_cast<std::int32_t>(4096 * std::sin(i * 2e-5));
            s.at(ch::mag_norm_x + 2, i) = 1000;
        }
        ChannelMirrors m;
        DerivedState d;
        d.lq = false;  // the tilt method
        calculate_magnetic_heading(s, HeadingSettings{}, m, d);
        std::vector<std::int32_t> out;
        for (int c : {ch::heading, ch::pitch, ch::roll}) out.insert(out.end(), s.channel(c), s.channel(c) + n);
        return out;
    };
    const std::vector<std::int32_t> one = angles("1"), eight = angles("8");
    ASSERT_EQ(eight, one);
    const std::int32_t* heading = eight.data();
    EXPECT_NE(heading[gap_begin - 1], 0);
    for (std::int64_t i = gap_begin; i < gap_end; ++i) ASSERT_EQ(heading[i], heading[gap_begin - 1]) << i;
    EXPECT_NE(heading[gap_end], heading[gap_begin - 1]);
    for (std::int64_t i = 1000; i < lead_end; ++i) ASSERT_EQ(heading[i], 0) << i;
}

}  // namespace
}  // namespace vekt::testing
