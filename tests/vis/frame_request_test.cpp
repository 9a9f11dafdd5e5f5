/*
 * Drives the frame logic of the view through a bench whose workbench holds the controls, the
 * pending requests and the view state that the calls share. Control texts are set before
 * go_3d_function opens the view; call_opengl_create then answers whether a frame is due,
 * frame_presented settles that frame, and call_3d_render_routine stands for a timer tick. The last
 * tests check what surrounds a frame: the split's start text, the state handed to the renderer and
 * the captured image.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/test_support.h"
#include "app/view/frame_request.h"
#include "vis/vis_slots.h"

namespace vekt {
namespace {

using testing::TestBench;

TEST(FrameRequest, ClosedViewDrawsNothingAndKeepsTheRequest) {
    TestBench t;
    t.wb.requests.opengl_state_change = true;
    EXPECT_FALSE(call_opengl_create(t.wb));
    EXPECT_TRUE(t.wb.requests.opengl_state_change);
}

TEST(FrameRequest, FramesAreDueUntilTheFirstTimerTickThenOnlyOnRequest) {
    TestBench t;
    go_3d_function(t.wb);
    ASSERT_TRUE(t.wb.vis.render3d);
    EXPECT_TRUE(call_opengl_create(t.wb));
    frame_presented(t.wb);
    // Presenting a frame does not end the opening phase: with big_loop still unset, the next frame
    // is due without a request.
    EXPECT_TRUE(call_opengl_create(t.wb));
    frame_presented(t.wb);
    call_3d_render_routine(t.wb);  // the first tick
    EXPECT_TRUE(t.wb.vis.big_loop);
    EXPECT_FALSE(call_opengl_create(t.wb));
    t.wb.requests.opengl_state_change = true;
    EXPECT_TRUE(call_opengl_create(t.wb));
    frame_presented(t.wb);
    EXPECT_FALSE(t.wb.requests.opengl_state_change);
    // Mouse movement alone makes a frame due, although the state change request has just been
    // cleared.
    t.wb.vis.mouse_move = true;
    EXPECT_TRUE(call_opengl_create(t.wb));
}

TEST(FrameRequest, AutospinStopsAfterTheFrameLimit) {
    TestBench t;
    t.wb.controls.set_text("opengl_autorotate_max_frames", "3");
    t.wb.controls.set_checked("opengl_autospin", true);
    go_3d_function(t.wb);
    // Skips the opening phase, in which frames are due anyway and the last call could not return
    // false.
    t.wb.vis.big_loop = true;
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_TRUE(call_opengl_create(t.wb));
        frame_presented(t.wb);
        // Frames 1 and 2 leave the box ticked; the third reaches the limit and unticks it.
        EXPECT_EQ(t.wb.controls.checked("opengl_autospin"), frame < 3);
    }
    EXPECT_EQ(t.wb.vis.update_counter, 0);
    EXPECT_FALSE(call_opengl_create(t.wb));
}

TEST(FrameRequest, UnparsableBoxesFallBack) {
    TestBench t;
    t.wb.controls.set_text("opengl_autorotate_max_frames", "many");
    t.wb.controls.set_text("opengl_3d_width", "wide");
    t.wb.controls.set_text("opengl_polling_interval", "2000");
    go_3d_function(t.wb);
    call_opengl_create(t.wb);
    EXPECT_EQ(t.wb.vis.autospin_frame_limit, 10000);
    EXPECT_EQ(t.wb.vis.sampling_frequency, 800);
    EXPECT_EQ(t.wb.vis.opengl_3d_width_val, 1111);
    EXPECT_EQ(t.wb.vis.opengl_3d_height_val, 500);
    // The fallback is also written back into the box, so the text and the value in use agree.
    EXPECT_EQ(t.wb.controls.text("opengl_3d_width"), "1111");
    call_3d_render_routine(t.wb);
    EXPECT_EQ(t.wb.vis.timer1_interval, 50);
    EXPECT_EQ(t.wb.vis.window_width, 1150);
    EXPECT_EQ(t.wb.vis.window_height, 760);
}

TEST(FrameRequest, SlotsAreKeptInsideTheView) {
    TestBench t;
    VisEnv env;
    env.random = &t.fakes.random;
    t.wb.vis.new_selector_menu = true;
    create_new_visualisation(t.wb.vis, env, CreateArgs{.kind = VisKind::DotPlot2d});
    t.wb.vis.myViz[0].desk_x = 5.0;
    call_opengl_create(t.wb);
    // The limit is 1.5 times the aspect ratio, 3.333 here. A desk unit is a third of the view's
    // height in pixels, so the slot lands at 555.5 + 555 = 1110.5, cut to 1110, the last column of
    // 1111.
    EXPECT_DOUBLE_EQ(t.wb.vis.myViz[0].desk_x, 1.5 * 1111 / 500);
    EXPECT_EQ(t.wb.vis.myViz[0].screen_x, static_cast<int>(1.5 * 1111 / 500 * 500 / 3.0 + 555));
}

TEST(FrameRequest, ClosingRestoresTheDefaults) {
    TestBench t;
    t.wb.controls.set_text("opengl_3d_width", "1400");
    t.wb.controls.set_text("opengl_3d_height", "700");
    go_3d_function(t.wb);
    EXPECT_EQ(t.wb.vis.opengl_3d_width_val, 1400);
    EXPECT_EQ(t.wb.vis.ortho_marker_x, 350);
    EXPECT_EQ(t.wb.vis.window_width, 1440);
    EXPECT_EQ(t.wb.vis.window_height, 960);
    go_no_go_3d(t.wb);
    EXPECT_FALSE(t.wb.vis.render3d);
    EXPECT_EQ(t.wb.vis.opengl_3d_width_val, 1111);
    // The markers sit at a quarter of the view in whole numbers: 1111 / 4 gives 277 and 500 / 4
    // gives 125, as 1400 / 4 gave 350 above.
    EXPECT_EQ(t.wb.vis.ortho_marker_x, 277);
    EXPECT_EQ(t.wb.vis.ortho_marker_y, 125);
    EXPECT_EQ(t.wb.vis.window_height, 248);
}

TEST(FrameRequest, SwitchingTheSlotSystemResetsOrientation) {
    TestBench t;
    t.wb.vis.myViz[0].size = 0.3f;
    enable_new_3d_system(t.wb);
    EXPECT_TRUE(t.wb.vis.opengl_new_system_enable);
    EXPECT_EQ(t.wb.vis.myViz[0].size, 1.0f);
    EXPECT_EQ(t.wb.vis.myViz[0].rotation_last[15], 1.0f);
    EXPECT_TRUE(t.wb.requests.opengl_state_change);
    // The same call switches back, so it is a toggle.
    enable_new_3d_system(t.wb);
    EXPECT_FALSE(t.wb.vis.opengl_new_system_enable);
}

TEST(FrameRequest, SplitStartTextReadsTheSplitsFirstSample) {
    const std::int64_t len = 2'000'000;
    // Six planes of len bytes each, in the order day, hour, minute, second, month, two-digit year;
    // sample s of plane p lies at p * len + s.
    std::vector<std::uint8_t> dci(static_cast<std::size_t>(6 * len), 0);
    auto put = [&](std::int64_t s, int d, int h, int mi, int se, int mo, int y) {
        const int v[6] = {d, h, mi, se, mo, y};
        for (int p = 0; p < 6; ++p) dci[static_cast<std::size_t>(p * len + s)] = static_cast<std::uint8_t>(v[p]);
    };
    put(1'500'000, 3, 7, 5, 9, 11, 24);
    put(1'000'000, 28, 23, 59, 0, 2, 25);
    // Split starts advance by half a split: number 3 begins at 3 * 500,000 = 1,500,000, number 2
    // at 1,000,000, and number 4 at 2,000,000, which equals len.
    EXPECT_EQ(split_start_text(3, 1'000'000, dci, len), "Start: 3/11/2024 7:5:9");
    EXPECT_EQ(split_start_text(2, 1'000'000, dci, len), "Start: 28/2/2025 23:59:0");
    EXPECT_EQ(split_start_text(4, 1'000'000, dci, len), "");  // past the planes
}

TEST(FrameRequest, RenderStateTakesTheWindowTracesAndSlots) {
    TestBench t;
    auto& st = t.wb.store;
    st.allocate(100);
    st.target_events = 100;
    // Equal values leave no span between minimum and maximum, the case in which scaling by the
    // span would divide by zero.
    for (int i = 0; i < 100; ++i) st.at(6, i) = 2000;  // a flat temperature
    auto& vs = t.wb.vis;
    vs.trace_planes.allocate(100, 0);
    transfer_graph_data_to_double(vs.trace_planes, st, TraceFeedSettings{});
    t.wb.traces.window.Left_extreme_value = 10;
    t.wb.traces.window.Right_extreme_value = 500;  // beyond the split: limited to its last sample
    vs.trace_view.bookmark_bands.push_back({5, 20, {1, 0, 0, 0.5f}});
    VisEnv env;
    env.random = &t.fakes.random;
    create_new_visualisation(vs, env, CreateArgs{.kind = VisKind::DotPlot2d});
    const RenderState s = make_render_state(t.wb);
    EXPECT_EQ(s.Left_extreme_value, 10);
    EXPECT_EQ(s.Right_extreme_value, 99);
    EXPECT_TRUE(s.show_traces);
    ASSERT_FALSE(s.traces.empty());
    for (const auto& tr : s.traces) {
        EXPECT_TRUE(std::isfinite(tr.scale));  // a flat window gives no infinite scale
        EXPECT_TRUE(std::isfinite(tr.baseline));
    }
    ASSERT_EQ(s.bookmarks.size(), 1u);
    EXPECT_EQ(s.bookmarks[0].last, 20);
    EXPECT_EQ(s.vis_slots.size(), 1u);
    EXPECT_FALSE(s.bar_shown);  // a slot is engaged
    EXPECT_EQ(s.W, 1111);
}

TEST(FrameRequest, CaptureFlipsRowsSwapsRedAndBlueAndInverts) {
    // 2 x 2 frame, bottom row first: (255,0,0) (10,20,30) / (0,0,255) (1,2,3)
    const std::vector<std::uint8_t> rgb = {255, 0, 0, 10, 20, 30, 0, 0, 255, 1, 2, 3};
    const auto plain = capture_image(rgb, 2, 2, false);
    EXPECT_EQ(plain, (std::vector<std::uint8_t>{255, 0, 0, 3, 2, 1, 0, 0, 255, 30, 20, 10}));
    const auto inv = capture_image(rgb, 2, 2, true);
    // Inverting turns 3, 2, 1 into 252, 253, 254, but the pure red and pure blue pixels keep their
    // values.
    EXPECT_EQ(inv, (std::vector<std::uint8_t>{255, 0, 0, 252, 253, 254, 0, 0, 255, 225, 235, 245}));
    // A 3 x 2 frame needs 18 bytes and only 12 are given, so the result is empty.
    EXPECT_TRUE(capture_image(rgb, 3, 2, false).empty());
}

}  // namespace
}  // namespace vekt
