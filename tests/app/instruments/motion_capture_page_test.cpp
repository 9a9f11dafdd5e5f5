// The "Vicon" page as the user runs it: a generated marker recording chosen in the data-file
// dialog, a comma-text logger recording loaded after it, the frame window moved with its sliders,
// the synchronisation "Set" buttons pressed with the white lines and the window placed, the marker
// chosen, and the trace picture probed against positions computed here.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/instruments/instruments_state.h"
#include "app/load/main_loop.h"
#include "fixtures/file_kind_writers.h"
#include "support/sector_load.h"

namespace vekt::testing {
namespace {

constexpr int kFrames = 400;
constexpr int kVicEntry = 5;  // "Vicon files (*.vic)", 0-based

// Marker p's coordinate a at frame f: marker 3 moves as a slow sine on X and a ramp on Z and
// stands still on Y; the others drift.
double coord(int f, int p, int a) {
    if (p == 3) {
        if (a == 0) return 200 * std::sin(f / 30.0);
        if (a == 1) return 512.5;
        return 2.0 * f;
    }
    return p * 10 + a + f * 0.25;
}

std::string write_vic(const TempDir& dir) {
    std::string s = "Trial 7\nCaptured by us\n100 Hz\n\nFrame";
    for (int p = 1; p <= 37; ++p) s += ",X,Y,Z";
    s += "\n";
    for (int f = 0; f < kFrames; ++f) {
        s += std::to_string(f + 1);
        for (int p = 1; p <= 37; ++p)
            for (int a = 0; a < 3; ++a) s += "," + std::to_string(coord(f, p, a));
        s += "\n";
    }
    const std::string path = dir.file("walk.vic");
    std::ofstream(path, std::ios::binary) << s;
    return path;
}

std::string write_logger(const TempDir& dir) {
    const char* prefixes[3] = {"accx", "accy", "accz"};
    for (int a = 0; a < 3; ++a) {
        std::string text;
        for (int i = 0; i <= 900; ++i) text += std::to_string(a == 1 ? 0.5 * std::sin(i / 40.0) : 0.2 * (a + 1)) + "\n";
        std::ofstream(dir.file(std::string(prefixes[a]) + "_walk.csv"), std::ios::binary) << text;
    }
    return dir.file("accx_walk.csv");
}

struct Page {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;

    std::size_t said() const { return b.fakes.prompts.shown.size(); }
    void choose_vic(const std::string& path) {
        b.fakes.files.choices.push_back({true, path, kVicEntry});
        wb.controls.table().at("select_file_to_convert_button").on_click(wb);
    }
    void load_logger() {
        ASSERT_TRUE(choose_file_kind(b, write_logger(dir), entry_csv));
        wb.controls.set_text("eventsperfile", "1000000");
        wb.controls.table().at("convertnow").on_click(wb);
        run_pipeline(wb);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    }
    void white_lines(int left, int right) {
        wb.controls.set_value("values_slider", left);
        wb.controls.set_value("values2_slider", right);
        main_loop_pass(wb);
        ASSERT_EQ(wb.traces.window.values_slider_value, left);
        ASSERT_EQ(wb.traces.window.values2_slider_value, right);
    }
    void press(const char* name) {
        ASSERT_TRUE(wb.controls.enabled(name)) << name;
        wb.controls.table().at(name).on_click(wb);
    }
    void slide(const char* name, int v) {
        wb.controls.set_value(name, v);
        ASSERT_EQ(wb.controls.value(name), v) << name;
        wb.controls.table().at(name).on_change(wb);
    }
    void tick(const char* name, bool on) {
        wb.controls.set_checked(name, on);
        wb.controls.table().at(name).on_change(wb);
    }
    const MotionCapturePageState& st() { return instruments(wb).mocap; }
    std::uint32_t px(int x, int y) {
        return st().picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(st().picture_width) + static_cast<std::size_t>(x)];
    }
};

// Row of value v of an axis whose window extremes are lo, hi, in a picture h pixels high.
int row_of(double v, double lo, double hi, int h) {
    const double term = hi > lo ? (v - (lo + (hi - lo) / 2)) / (hi - lo) * 100 : 0;
    return static_cast<int>(std::lround(h - (term + h / 2.0)));
}

TEST(MotionCapturePage, ChosenRecordingSlidersMarkerAndTracePicture) {
    Page t;
    Workbench& wb = t.wb;
    const std::size_t before = t.said();
    t.choose_vic(write_vic(t.dir));
    ASSERT_EQ(t.said(), before + 1);
    EXPECT_EQ(t.b.fakes.prompts.last_text(), "Found 400 Vicon data lines");
    EXPECT_EQ(t.st().capture.vics, kFrames);
    // The logger file can still be chosen.
    EXPECT_TRUE(wb.controls.enabled("select_file_to_convert_button"));

    // The window: frames 100 .. 299, marker 3.
    t.slide("vicon_window", 200);
    EXPECT_EQ(wb.controls.text("vicon_window_tb"), "200");
    t.slide("vicon_window_start", 100);
    EXPECT_EQ(wb.controls.text("vicon_window_start_tb"), "100");
    EXPECT_EQ(wb.controls.value("vicon_frame"), 100);
    EXPECT_EQ(wb.controls.state("vicon_frame").maximum, 300);
    EXPECT_EQ(wb.controls.state("vicon_window").maximum, 300);
    t.slide("vicon_frame", 250);
    EXPECT_EQ(wb.controls.text("vicon_frame_tb"), "250");
    t.slide("vicon_point_loop", 3);
    EXPECT_EQ(wb.controls.text("vicon_point_index_tb"), "LBHD");
    t.slide("vicon_point_loop", 37);
    EXPECT_EQ(wb.controls.text("vicon_point_index_tb"), "COMfloor");
    t.slide("vicon_point_loop", 3);
    t.tick("vicon_trace_z", false);
    const std::int64_t drawn = t.st().traces_drawn;
    t.press("vicon_trace");
    ASSERT_EQ(t.st().traces_drawn, drawn + 1);

    const int W = t.st().picture_width, H = t.st().picture_height;
    ASSERT_GT(W, 400);
    ASSERT_GT(H, 300);
    double lo = 1e9, hi = -1e9;
    for (int f = 100; f <= 299; ++f) {
        const double v = static_cast<float>(coord(f, 3, 0));
        lo = std::min(lo, v), hi = std::max(hi, v);
    }
    // Y stands still: the middle row from the window's first to its last frame, green.
    const int x_first = 100 * W / kFrames, x_last = 299 * W / kFrames;
    for (int x = x_first; x <= x_last; x += 7) EXPECT_EQ(t.px(x, H / 2), 0x00FF00u) << x;
    EXPECT_EQ(t.px(x_first - 1, H / 2), 0u);
    EXPECT_EQ(t.px(x_last + 1, H / 2), 0u);
    // X frame by frame, red, where it is off the middle row.
    int probed = 0;
    for (int f = 100; f <= 299; ++f) {
        const int y = row_of(static_cast<float>(coord(f, 3, 0)), lo, hi, H);
        if (y == H / 2) continue;
        EXPECT_EQ(t.px(f * W / kFrames, y), 0xFF0000u) << f;
        ++probed;
    }
    EXPECT_GT(probed, 150);
    for (std::uint32_t p : t.st().picture) EXPECT_NE(p, 0x0000FFu);

    // Z ticked again: a ramp over the full 100-pixel band, blue on top of the others.
    t.tick("vicon_trace_z", true);
    EXPECT_EQ(t.px(x_first, H / 2 + 50), 0x0000FFu);
    EXPECT_EQ(t.px(x_last, H / 2 - 50), 0x0000FFu);

    // Every display switch of the page draws the trace again when it changes.
    for (const char* box : {"vic_enable", "vicon_join_dots_cb", "vicon_grid_cb", "vicon_coms_cb", "vicon_loop_cb"}) {
        const std::int64_t n = t.st().traces_drawn;
        t.tick(box, !wb.controls.checked(box));
        EXPECT_EQ(t.st().traces_drawn, n + 1) << box;
    }
    const std::int64_t n = t.st().traces_drawn;
    t.slide("vicon_trace_scale", 40);
    EXPECT_EQ(t.st().traces_drawn, n + 1);
}

TEST(MotionCapturePage, SynchronisationSetButtonsRatioAndTheLinkedLoggerTrace) {
    Page t;
    Workbench& wb = t.wb;
    t.choose_vic(write_vic(t.dir));
    t.load_logger();
    EXPECT_EQ(t.st().capture.vics, kFrames);

    // Logger 100 .. 600, recording frames 50 .. 300: 2 samples a frame.
    t.white_lines(100, 600);
    t.press("vicon_qm_start_set");
    t.press("vicon_qm_stop_set");
    const std::int64_t L = wb.traces.window.Left_extreme_value;
    EXPECT_EQ(wb.controls.text("vicon_qm_start_tb"), std::to_string(L + 100));
    EXPECT_EQ(wb.controls.text("vicon_qm_event_diff_tb"), "500");
    EXPECT_EQ(wb.controls.text("vicon_qm_sync_ratio"), "0");
    t.slide("vicon_window_start", 50);
    t.slide("vicon_window", 4);
    t.press("vicon_vicon_start_set");
    t.slide("vicon_window", 4);
    EXPECT_EQ(t.st().window.last, 53);
    t.press("vicon_vicon_stop_set");
    EXPECT_EQ(wb.controls.text("vicon_vicon_event_diff_tb"), "3");
    // Three frames against 500 samples counts as no sync once the logger side is set again.
    t.press("vicon_qm_stop_set");
    EXPECT_EQ(wb.controls.text("vicon_qm_sync_ratio"), "0");
    t.slide("vicon_window", 251);
    t.press("vicon_vicon_stop_set");
    EXPECT_EQ(wb.controls.text("vicon_vicon_event_start_tb"), "50");
    EXPECT_EQ(wb.controls.text("vicon_vicon_event_stop_tb"), "300");
    EXPECT_EQ(wb.controls.text("vicon_vicon_event_diff_tb"), "250");
    EXPECT_EQ(wb.controls.text("vicon_qm_sync_ratio"), "2");

    // The window 100 .. 199 links to logger samples 200 .. 398 of the split; Y of the logger in
    // green, nothing of the markers.
    t.slide("vicon_window_start", 100);
    t.slide("vicon_window", 100);
    for (const char* axis : {"vicon_trace_x", "vicon_trace_y", "vicon_trace_z"}) t.tick(axis, false);
    wb.controls.set_checked("vicon_qm_trace_red_cb", false);
    wb.controls.set_checked("vicon_qm_trace_green_cb", true);
    wb.controls.set_checked("vicon_qm_trace_y_cb", true);
    const std::size_t before = t.said();
    t.tick("vicon_qm_vicon_link_cb", true);
    ASSERT_EQ(t.said(), before) << t.b.fakes.prompts.last_text();

    const double a = (L + 100) + 500.0 * (100 - 50) / 250, b = (L + 100) + 500.0 * (199 - 50) / 250;
    const int step = wb.mirrors.data_resolution_value;
    std::vector<double> g;
    for (double s = a; s < b - step; s += step) g.push_back(wb.store.at(15, static_cast<std::int64_t>(s)) / 4096.0);
    ASSERT_GT(g.size(), 20u);
    const int W = t.st().picture_width, H = t.st().picture_height;
    for (std::size_t k = 0; k < g.size(); ++k) {
        const int x = static_cast<int>(static_cast<std::int64_t>(k) * W / static_cast<std::int64_t>(g.size()));
        const int y = static_cast<int>(std::lround(H - (g[k] * 100 + H / 2.0)));
        EXPECT_EQ(t.px(x, y), 0x00FF00u) << k;
    }
    for (std::uint32_t p : t.st().picture) ASSERT_TRUE(p == 0u || p == 0x00FF00u);
}

TEST(MotionCapturePage, ForeignRecordingAndEmptyWindowGiveAMessageAndChangeNothing) {
    Page t;
    Workbench& wb = t.wb;
    t.choose_vic(write_vic(t.dir));
    t.slide("vicon_window_start", 20);
    const std::vector<std::uint32_t> picture = t.st().picture;
    const std::vector<float> data = t.st().capture.vicon_data;

    // Another layout: three values a line.
    const std::string other = t.dir.file("other.vic");
    std::ofstream(other, std::ios::binary) << "a\nb\nc\nd\ne\n1,2,3,4\n2,3,4,5\n";
    std::size_t before = t.said();
    t.choose_vic(other);
    ASSERT_EQ(t.said(), before + 1);
    EXPECT_NE(t.b.fakes.prompts.last_text().find("No motion-capture frames"), std::string::npos);
    EXPECT_EQ(t.st().capture.vicon_data, data);
    EXPECT_EQ(wb.controls.text("vicon_window_start_tb"), "20");

    // The start at the last frame leaves no width.
    before = t.said();
    t.slide("vicon_window_start", kFrames - 1);
    EXPECT_EQ(t.st().window.last, t.st().window.first - 1);
    EXPECT_EQ(t.said(), before + 1);
    EXPECT_NE(t.b.fakes.prompts.last_text().find("frame window is empty"), std::string::npos);
    EXPECT_EQ(t.st().picture, picture);

    // Buttons without what they need ask for it.
    TestBench fresh;
    for (const char* name : {"vicon_trace", "vicon_vicon_start_set", "vicon_qm_start_set"}) {
        const std::size_t n = fresh.fakes.prompts.shown.size();
        fresh.wb.controls.table().at(name).on_click(fresh.wb);
        EXPECT_EQ(fresh.fakes.prompts.shown.size(), n + 1) << name;
    }
    EXPECT_NE(wb.loop.phase, LoopPhase::Running);
}

}  // namespace
}  // namespace vekt::testing
