// The load pipeline over a synthetic record stream: set-up, decoding, the post-load chain, the
// split switch and the end of the pipeline.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixtures/synthetic_stream.h"
#include "input/time_base.h"
#include "store/load_pipeline.h"
#include "store/main_loop.h"
#include "support/test_support.h"
#include "app/shell.h"

namespace vekt::testing {
namespace {


void load(Workbench& wb, const std::string& path, std::int64_t samples, int rate) {
    write_synthetic_stream(path, samples);
    prepare_synthetic_load(wb, path, samples, rate);
    convertnow_Click_1(wb);
}

TEST(LoadPipeline, LoadFillsTheStoreAndTheTimeChannels) {
    TestBench b;
    TempDir dir;
    load(b.wb, dir.file("a.bin"), 300, 25);
    Workbench& wb = b.wb;
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(wb.store.target_events, 300);
    for (std::int64_t i : {0, 1, 137, 299}) {
        EXPECT_EQ(wb.store.at(0, i), synthetic_acc_x(i));
        EXPECT_EQ(wb.store.at(49, i), synthetic_acc_x(i));
        EXPECT_EQ(wb.store.at(5, i), 300 + i % 7);
        EXPECT_EQ(wb.store.at(125 + 2, i), wb.store.at(5, i));  // cytometry copies of the magnetometer
    }
    // Clock channels from the planes: 10:00:00 + i / 25 s.
    EXPECT_EQ(wb.store.at(clockch::hour, 0), 10);
    EXPECT_EQ(wb.store.at(clockch::second, 25), 1);
    EXPECT_EQ(wb.store.at(clockch::seconds_of_day, 26), 36001);
    // Decimal seconds of a run of 25 samples: 0, 40, ..., 960.
    for (int j = 0; j < 25; ++j) EXPECT_EQ(wb.store.at(clockch::decimals, 25 + j), j * 40) << j;
    EXPECT_EQ(wb.split.split_loaded_tb_value, 1);
}

TEST(LoadPipeline, UnableToOpenFileReturnsToTheStartPages) {
    TestBench b;
    Workbench& wb = b.wb;
    wb.controls.set_text("textBox2", "/nonexistent/folder/file.bin");
    wb.controls.set_text("textBox4", "1000");
    convertnow_Click_1(wb);
    EXPECT_EQ(b.fakes.prompts.last_text(), "Unable to open file");
    EXPECT_EQ(wb.loop.phase, LoopPhase::Waiting);
    EXPECT_TRUE(wb.loop.start_pages_shown);
    EXPECT_FALSE(wb.shell.in_analyis_mode);
    EXPECT_TRUE(wb.controls.enabled("convertnow"));
    EXPECT_EQ(run_pipeline(wb), 0);  // no loop runs
    // The program can be closed from its own window: without an analysis the close ends at once.
    close_program_button_Click(wb);
    EXPECT_TRUE(wb.shell.quit_now);
}

TEST(LoadPipeline, LoadNewFileAndCloseWorkInEveryState) {
    enum class State { Waiting, Loading, Running };
    for (State st : {State::Waiting, State::Loading, State::Running}) {
        for (bool close : {false, true}) {
            SCOPED_TRACE(static_cast<int>(st) * 2 + (close ? 1 : 0));
            TestBench b;
            TempDir dir;
            Workbench& wb = b.wb;
            write_synthetic_stream(dir.file("s.bin"), 200);
            prepare_synthetic_load(wb, dir.file("s.bin"), 200, 25);
            if (st != State::Waiting) {
                ASSERT_TRUE(start_load(wb));
            }
            if (st == State::Running) {
                decode_split(wb, wb.loop.progress);
                finish_split_load(wb);
                run_pipeline(wb);
            }
            if (close) {
                b.fakes.prompts.answers.push_back(Answer::Yes);
                close_program_button_Click(wb);
            } else {
                load_new_file(wb);
            }
            run_pipeline(wb);
            EXPECT_EQ(wb.loop.phase, LoopPhase::Waiting);
            EXPECT_FALSE(wb.loop.file);
            if (close) {
                EXPECT_TRUE(wb.shell.quit_now);
            } else {
                EXPECT_TRUE(wb.loop.start_pages_shown);
                EXPECT_FALSE(wb.shell.exit_main_loop);
                if (st != State::Waiting) {
                    EXPECT_TRUE(wb.controls.enabled("convertnow"));
                }
                EXPECT_FALSE(wb.shell.quit_now);
            }
        }
    }
}

TEST(LoadPipeline, ASplitRequestDecodesThatSplitAndKeepsTheMarks) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    wb.controls.set_text("eventsperfile", "1000");
    load(wb, dir.file("s.bin"), 2500, 25);
    run_pipeline(wb);
    ASSERT_EQ(wb.split.max_halves, 5);
    wb.store.at(clockch::marked_events, 10) = 7;  // a mark on whole-file sample 10
    wb.requests.selecting_data_split_value = 2;   // starts at 500
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    EXPECT_EQ(wb.split.split_loaded_tb_value, 2);
    EXPECT_EQ(wb.store.target_events, 1000);
    EXPECT_EQ(wb.store.at(0, 0), synthetic_acc_x(500));
    EXPECT_EQ(wb.store.marked_events_global[10], 7);
    // The last split ends at the end of the file.
    wb.requests.selecting_data_split_value = 5;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    EXPECT_EQ(wb.store.target_events, 500);
    EXPECT_EQ(wb.store.at(0, 499), synthetic_acc_x(2499));
    EXPECT_EQ(wb.store.at(clockch::seconds_of_day, 499), 36000 + 2499 / 25);
}

TEST(LoadPipeline, LinksAreClosedBeforeTheyAreMadeAgainAndTheSphereIsBuiltOnce) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    int open = 0, closed = 0, spheres = 0;
    wb.loop.hooks.open_links = [&](Workbench&) { ++open; };
    wb.loop.hooks.close_links = [&](Workbench&) { ++closed; };
    wb.loop.hooks.build_sphere_mesh = [&](Workbench&) { ++spheres; };
    for (int k = 0; k < 3; ++k) {
        load(wb, dir.file("s.bin"), 100, 25);
        EXPECT_EQ(open - closed, 1);
        load_new_file(wb);
        run_pipeline(wb);
        EXPECT_EQ(open, closed);
    }
    EXPECT_EQ(open, 3);
    EXPECT_EQ(spheres, 1);
}

TEST(LoadPipeline, PostLoadStepsRunInTheirFixedOrder) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    std::vector<std::string> seen;
    auto note = [&](const char* n) { return [&seen, n](Workbench&) { seen.emplace_back(n); }; };
    PipelineHooks& h = wb.loop.hooks;
    h.interpolate_slow_sensors = note("interpolate");
    h.post_load_bookmarks = note("bookmarks");
    h.mean_pressure = note("mean pressure");
    h.pressure_filters = note("pressure filters");
    h.create_font_and_colourmaps = note("font");
    h.derive_channels = note("derive");
    h.gps_synchronise = note("gps");
    h.differential_channels = note("differentials");
    h.derive_late = note("late");
    h.open_view_first_time = note("open view");
    h.rebuild_visualisations = note("rebuild");
    load(wb, dir.file("s.bin"), 100, 25);
    const std::vector<std::string> expected = {"interpolate", "bookmarks", "mean pressure", "pressure filters", "font",
                                               "derive",      "gps",       "differentials", "late",            "open view",
                                               "rebuild"};
    EXPECT_EQ(seen, expected);
    // The view opens by itself on the first load of the run only.
    seen.clear();
    load_new_file(wb);
    run_pipeline(wb);
    load(wb, dir.file("s.bin"), 100, 25);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "open view"), 0);
}

std::int64_t resident_bytes() {
    std::ifstream f("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    f >> size >> resident;
    return resident * 4096;
}

TEST(LoadPipeline, FiveLoadsOfTheSameFileDoNotGrowResidentMemory) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    const std::int64_t samples = 100000;  // 179 channels x 4 bytes: about 72 MB per store
    write_synthetic_stream(dir.file("s.bin"), samples);
    std::int64_t after_first = 0;
    for (int k = 0; k < 5; ++k) {
        prepare_synthetic_load(wb, dir.file("s.bin"), samples, 25);
        convertnow_Click_1(wb);
        run_pipeline(wb);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        if (k == 0) after_first = resident_bytes();
        load_new_file(wb);
        run_pipeline(wb);
    }
    const std::int64_t store_bytes = samples * 179 * 4;
    EXPECT_LT(resident_bytes() - after_first, store_bytes / 4)
        << "after the first load " << after_first << " bytes, after five " << resident_bytes();
}

TEST(LoadPipeline, AccelerationMedianFilterReadsTheDecodedValues) {
    struct Case {
        std::vector<std::int32_t> decoded;
        std::vector<std::int32_t> expected;
    };
    const std::vector<Case> cases = {
        // A spike is removed.
        {{0, 0, 0, 9, 0, 0, 0, 5, 5, 5}, {0, 0, 0, 0, 0, 0, 5, 0, 0, 0}},
        // Each window reads decoded values: a filter writing in place would give 0 at sample 4.
        {{0, 4, 4, 4, 0, 0, 0, 4, 0}, {0, 0, 0, 0, 4, 0, 0, 0, 0}},
        {{1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 4, 0, 0, 0}},
        // Shorter than the window: left as decoded.
        {{3, 1, 2}, {3, 1, 2}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        ChannelStore s;
        s.allocate(std::max<std::int64_t>(1, static_cast<std::int64_t>(c.decoded.size())));
        s.target_events = static_cast<std::int32_t>(c.decoded.size());
        for (std::size_t i = 0; i < c.decoded.size(); ++i)
            for (int k = 0; k < 3; ++k) s.at(k, i) = s.at(49 + k, i) = c.decoded[i];
        apply_acceleration_median_filter(s);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(s.at(1, i), c.expected[i]) << i;
            EXPECT_EQ(s.at(51, i), c.expected[i]) << i;
        }
    }
}

TEST(LoadPipeline, GlobalMagnetometerCorrectionStaysInsideTheSplit) {
    ChannelStore s;
    s.allocate(100);
    s.target_events = 100;
    // Entries in whole-file samples; the split covers 1000 ... 1099.
    const MagCorrectionEntry e[] = {{0, 0, 0, 0}, {1050, 1, 0, 0}, {5000, 1, 0, 0}};
    apply_global_mag_correction(s, e, 3, 1000);
    EXPECT_EQ(s.at(3, 0), static_cast<std::int32_t>(4096.0 * 1000 / 1050));
    EXPECT_EQ(s.at(3, 50), 4096);
    EXPECT_EQ(s.at(134, 99), 4096);
    EXPECT_EQ(s.at(4, 99), 0);
    // A list that starts after the split leaves it alone; the last entry carries to the end.
    ChannelStore t;
    t.allocate(10);
    t.target_events = 10;
    const MagCorrectionEntry late[] = {{20, 0, 0, 1}, {30, 0, 0, 1}};
    apply_global_mag_correction(t, late, 2, 0);
    EXPECT_EQ(t.at(5, 9), 0);
    apply_global_mag_correction(t, late, 2, 25);
    EXPECT_EQ(t.at(5, 9), 4096);
}

}  // namespace
}  // namespace vekt::testing
