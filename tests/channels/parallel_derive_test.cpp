// The derived channels are the same whether one core or all of them compute them: a logger file
// chosen through "Select data file" and loaded with "Load data" under VEKT_THREADS=1 and under
// VEKT_THREADS=8 holds bit-identical channels, every one of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/logger_writer.h"
#include "app/load_pipeline.h"
#include "app/main_loop.h"
#include "store/parallel.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

struct Loaded {
    std::int32_t target_events = 0;
    std::vector<std::int32_t> channels;  // channel-major, target_events per channel
};

Loaded choose_and_load(const std::string& path, const char* threads) {
    ThreadsVariable v(threads);
    EXPECT_EQ(worker_threads(), std::atoi(threads));
    TestBench b;
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, path, 1});
    wb.controls.table().at("select_file_to_convert_button").on_click(wb);
    wb.controls.set_text("eventsperfile", "1000000");
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
    Loaded l;
    l.target_events = wb.store.target_events;
    const std::int32_t* d = wb.store.graph_data.data();
    l.channels.assign(d, d + static_cast<std::int64_t>(l.target_events) * number_of_channels);
    return l;
}

bool any_nonzero(const Loaded& l, int c) {
    for (std::int32_t i = 0; i < l.target_events; ++i)
        if (l.channels[static_cast<std::size_t>(c) * static_cast<std::size_t>(l.target_events) + static_cast<std::size_t>(i)] != 0)
            return true;
    return false;
}

TEST(ParallelDerive, EveryChannelOfALoadIsTheSameOnOneCoreAndOnEight) {
    TempDir dir;
    // 40:13:4:4 with acceleration, magnetometer, temperature and pressure: 2,400 sectors of 54
    // samples, long enough for every step to split its work into several blocks.
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWA;
    o.data_units = 2400;
    o.keep_truth = false;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const std::string path = dir.file("logger" + fx.extension);
    fx.write(path);

    const Loaded one = choose_and_load(path, "1");
    const Loaded eight = choose_and_load(path, "8");
    ASSERT_EQ(one.target_events, 2400 * 54);
    ASSERT_EQ(eight.target_events, one.target_events);
    // The families the cores share out really hold data: static acceleration, VeDBA and its
    // smoothing, the smoothed and normalised magnetometer, pitch and heading.
    for (int c : {14, 28, 65, 108, 73, 140, 133}) EXPECT_TRUE(any_nonzero(one, c)) << "channel " << c;
    for (int c = 0; c < number_of_channels; ++c) {
        const std::size_t n = static_cast<std::size_t>(one.target_events);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = static_cast<std::size_t>(c) * n + i;
            if (one.channels[k] != eight.channels[k]) {
                ADD_FAILURE() << "channel " << c << " sample " << i << ": one core " << one.channels[k] << ", eight "
                              << eight.channels[k];
                break;
            }
        }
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

}  // namespace
}  // namespace vekt::testing
