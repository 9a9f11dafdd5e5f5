// The load pipeline over a synthetic record stream: set-up, decoding, the post-load chain, the
// split switch and the end of the pipeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/logger_writer.h"
#include "fixtures/synthetic_stream.h"
#include "app/load/time_base.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"
#include "app/shell/shell.h"
#include "app/view/frame_request.h"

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
    EXPECT_EQ(wb.store.at(ch::hour, 0), 10);
    EXPECT_EQ(wb.store.at(ch::second, 25), 1);
    EXPECT_EQ(wb.store.at(ch::seconds_of_day, 26), 36001);
    // Decimal seconds of a run of 25 samples: 0, 40, ..., 960.
    for (int j = 0; j < 25; ++j) EXPECT_EQ(wb.store.at(ch::decimal_seconds, 25 + j), j * 40) << j;
    EXPECT_EQ(wb.split.split_loaded_tb_value, 1);
}

TEST(LoadPipeline, UnableToOpenFileReturnsToTheStartPages) {
    TestBench b;
    Workbench& wb = b.wb;
    wb.controls.set_text("textBox2", "/nonexistent/folder/file.bin");
    wb.controls.set_text("textBox4", "1000");
    wb.input.total_samples = 1000;  // the header pass found samples; the file went afterwards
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
                DecodeJob job = decode_job(wb);
                decode_split(job);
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
                    // The store's actions are open again; "Load data" waits for the next file.
                    EXPECT_TRUE(wb.controls.enabled("select_file_to_convert_button"));
                    EXPECT_FALSE(wb.controls.enabled("convertnow"));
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
    wb.store.at(ch::marked_events, 10) = 7;  // a mark on whole-file sample 10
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
    EXPECT_EQ(wb.store.at(ch::seconds_of_day, 499), 36000 + 2499 / 25);
}

// A 40:13:4:4 logger file (acceleration, magnetometer, temperature, pressure) chosen through
// "Select data file" with the given split size, then "Load data".
std::string write_sector_file(const TempDir& dir, int sectors) {
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWA;
    o.data_units = sectors;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const std::string path = dir.file("logger" + fx.extension);
    fx.write(path);
    return path;
}

void choose_and_load(TestBench& b, const std::string& path, const std::string& split_size = "1000000") {
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, path, 1});
    wb.controls.table().at("select_file_to_convert_button").on_click(wb);
    wb.controls.set_text("eventsperfile", split_size);
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
}

bool any_nonzero(const ChannelStore& s, int c) {
    const std::int32_t* p = s.channel(c);
    return std::any_of(p, p + s.target_events, [](std::int32_t v) { return v != 0; });
}

double triangle_area(const std::vector<float>& v, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    double p[3][3];
    for (int k = 0; k < 3; ++k) {
        p[0][k] = v[a * 3 + k];
        p[1][k] = v[b * 3 + k];
        p[2][k] = v[c * 3 + k];
    }
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double x = u[1] * w[2] - u[2] * w[1], y = u[2] * w[0] - u[0] * w[2], z = u[0] * w[1] - u[1] * w[0];
    return 0.5 * std::sqrt(x * x + y * y + z * z);
}

// The first load subdivides the icosahedron three times onto the unit sphere; later loads keep it.
TEST(LoadPipeline, TheSphereMeshIsBuiltOnceOnTheFirstLoad) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    ASSERT_EQ(wb.containers.icosohedron_inds.size(), 60u);
    const std::string path = write_sector_file(dir, 10);
    for (int load = 0; load < 2; ++load) {
        choose_and_load(b, path);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        const auto& v = wb.containers.icosohedron_verts;
        const auto& t = wb.containers.icosohedron_inds;
        ASSERT_EQ(t.size(), 1280u * 3);
        for (std::uint32_t i : t) ASSERT_LT(std::size_t{i} * 3 + 2, v.size());
        for (std::size_t i = 0; i + 2 < v.size(); i += 3)
            ASSERT_NEAR(std::sqrt(double{v[i]} * v[i] + double{v[i + 1]} * v[i + 1] + double{v[i + 2]} * v[i + 2]), 1.0, 1e-6);
        // The triangles cover the sphere: their areas sum to a little less than 4 pi.
        double area = 0;
        for (std::size_t k = 0; k < t.size(); k += 3) area += triangle_area(v, t[k], t[k + 1], t[k + 2]);
        EXPECT_GT(area, 0.99 * 4 * std::numbers::pi);
        EXPECT_LT(area, 4 * std::numbers::pi);
        load_new_file(wb);
        run_pipeline(wb);
    }
}

// The post-load chain with the program's own steps: each progress caption of the chain is shown
// after the steps before it have filled their channels and before the steps after it have.
TEST(LoadPipeline, PostLoadStepsRunInTheirFixedOrder) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    const std::string path = write_sector_file(dir, 30);

    // What the user could see at each caption: which channels and tables already hold data.
    struct Seen {
        std::string caption;
        bool clock, extremes_of_pressure, smoothed_pressure, distance_ranges, vector_sum, font, acc_smoothed, variance;
    };
    std::vector<Seen> seen;
    int angular_step_writes = 0;
    bool variance_at_angular_step = true, smoothed_pressure_at_angular_step = false;
    const int caption_box = wb.controls.index_of("split_load_progress_bar_tb");
    const int angular_step = wb.controls.index_of("angular_velocity_stepping_slider");
    ASSERT_GE(caption_box, 0);
    ASSERT_GE(angular_step, 0);
    wb.controls.observer = [&](int i) {
        if (!wb.loop.pre_enter_main_loop) return;  // only while the post-load chain runs
        const ChannelStore& s = wb.store;
        if (i == angular_step && angular_step_writes++ == 0) {
            // The acceleration family begins: pressure is smoothed, the late channels are not yet.
            variance_at_angular_step = any_nonzero(s, 156);
            smoothed_pressure_at_angular_step = any_nonzero(s, 32);
        }
        if (i != caption_box) return;
        const auto& mm = wb.derived.maxminarray;
        seen.push_back({wb.controls.text("split_load_progress_bar_tb"), any_nonzero(s, 13),
                        wb.derived.pressure_max != 0, any_nonzero(s, 32),
                        std::any_of(mm.begin(), mm.end(), [](double v) { return v != 0.0; }), any_nonzero(s, 145),
                        !wb.vis.font.font_array_data.empty(), any_nonzero(s, 14), any_nonzero(s, 156)});
    };
    choose_and_load(b, path);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);

    // caption, clock, pressure extremes, smoothed pressure, distance ranges, vector sum, font,
    // smoothed acceleration, variance. No trace of the first frame shows the clock channels: they
    // follow the frame, with the orientation.
    const std::vector<Seen> expected = {
        {"Create any applicable bookmarks", false, false, false, false, false, false, false, false},
        {"Calculate decimal seconds for the timing", false, false, false, false, false, false, false, false},
        {"Resync checkboxes and sliders", false, true, false, false, false, false, false, false},
        {"Pressure and geomag median filters", false, true, false, false, false, false, false, false},
        {"Smooth pressure", false, true, false, false, false, false, false, false},
        {"Calculate min/max pressure values", false, true, true, false, false, false, false, false},
        {"Geomag offsets and transfer data to 3D arrays", false, true, true, true, false, false, false, false},
        {"Create font array", false, true, true, true, true, false, false, false},
        {"Create colourmaps", false, true, true, true, true, true, false, false},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(expected[k].caption);
        const Seen& a = seen[k];
        const Seen& e = expected[k];
        EXPECT_EQ(a.caption, e.caption);
        EXPECT_EQ(a.clock, e.clock);
        EXPECT_EQ(a.extremes_of_pressure, e.extremes_of_pressure);
        EXPECT_EQ(a.smoothed_pressure, e.smoothed_pressure);
        EXPECT_EQ(a.distance_ranges, e.distance_ranges);
        EXPECT_EQ(a.vector_sum, e.vector_sum);
        EXPECT_EQ(a.font, e.font);
        EXPECT_EQ(a.acc_smoothed, e.acc_smoothed);
        EXPECT_EQ(a.variance, e.variance);
    }
    EXPECT_GT(angular_step_writes, 0);
    EXPECT_TRUE(smoothed_pressure_at_angular_step);
    EXPECT_FALSE(variance_at_angular_step);

    // After the chain: the clock, the acceleration family, the late channels and the view's traces.
    for (int c : {13, 14, 32, 145, 156}) EXPECT_TRUE(any_nonzero(wb.store, c)) << c;
    const auto new_split = std::find_if(b.fakes.console.lines.begin(), b.fakes.console.lines.end(),
                                        [](const std::string& l) { return l.rfind(" New split loaded", 0) == 0; });
    const auto main_loop = std::find(b.fakes.console.lines.begin(), b.fakes.console.lines.end(), "Entering main loop");
    ASSERT_NE(new_split, b.fakes.console.lines.end());
    ASSERT_NE(main_loop, b.fakes.console.lines.end());
    EXPECT_LT(new_split, main_loop);
    EXPECT_TRUE(wb.vis.render3d);  // the view opened by itself on the first load
    EXPECT_EQ(wb.controls.text("go_3d"), "Hide data");
    EXPECT_FALSE(make_render_state(wb).traces.empty());

    // "Load new file" closes the view; the next load opens it by itself with the new traces, as
    // the first did, and "Hide data" / "Show data" close and open it.
    wb.controls.observer = nullptr;
    load_new_file(wb);
    run_pipeline(wb);
    EXPECT_FALSE(wb.vis.render3d);
    choose_and_load(b, path);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    EXPECT_TRUE(wb.vis.render3d);
    EXPECT_TRUE(wb.controls.visible("go_3d"));
    EXPECT_EQ(wb.controls.text("go_3d"), "Hide data");
    EXPECT_FALSE(make_render_state(wb).traces.empty());
    wb.controls.table().at("go_3d").on_click(wb);
    EXPECT_FALSE(wb.vis.render3d);
    EXPECT_EQ(wb.controls.text("go_3d"), "Show data");
    wb.controls.table().at("go_3d").on_click(wb);
    EXPECT_TRUE(wb.vis.render3d);
    EXPECT_EQ(wb.controls.text("go_3d"), "Hide data");
}

#if defined(__SANITIZE_ADDRESS__)
#define VEKT_ASAN_QUARANTINE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEKT_ASAN_QUARANTINE 1
#endif
#endif
#ifdef VEKT_ASAN_QUARANTINE
// The address sanitizer keeps freed blocks in a quarantine (up to 256 MB) instead of giving them
// back; its runtime's purge empties it (its header ships with clang only).
extern "C" void __sanitizer_purge_allocator();
#endif

// Resident bytes of this process, the memory a freed file's arrays give back counted as given.
std::int64_t resident_bytes() {
#ifdef VEKT_ASAN_QUARANTINE
    __sanitizer_purge_allocator();
#endif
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
