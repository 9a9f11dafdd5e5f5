// The logger's mounting stated on the pages, on the loaded example in splits: the orientation
// scene's "Apply" ("QM Orientation / mag offsets") sets the heading's axes and signs from the turn
// and the ticks chosen, and every later split load applies the scene again until the user changes a
// sign by hand; "Apply rotation to adjustment range only" ("Acc/Mag rotation correction") turns
// the samples between its boxes by the page's angles and keeps the magnetometer offsets in force.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "app/common/workbench.h"
#include "app/load/main_loop.h"
#include "support/page_hand.h"
#include "support/sector_load.h"

namespace vekt::testing {
namespace {

const char* const axis_combos[5] = {"mag_heading_combo1", "mag_heading_combo2", "mag_heading_combo3",
                                    "mag_heading_pitch_combo", "mag_heading_roll_combo"};
const char* const sign_buttons[5] = {"compass_1_neg_button", "compass_2_neg_button", "compass_3_neg_button",
                                     "compass_4_neg_button", "compass_5_neg_button"};

std::array<int, 5> axes_shown(const Workbench& wb) {
    std::array<int, 5> a{};
    for (int k = 0; k < 5; ++k) a[static_cast<std::size_t>(k)] = wb.controls.selected(axis_combos[k]);
    return a;
}
std::array<int, 5> signs_in_force(const Workbench& wb) {
    const ChannelMirrors& m = wb.mirrors;
    return {m.compass_1_neg_val, m.compass_2_neg_val, m.compass_3_neg_val, m.compass_4_neg_val, m.compass_5_neg_val};
}

void tick(Workbench& wb, const char* box, bool on) {
    wb.controls.set_checked(box, on);
    const auto& d = wb.controls.table().at(box);
    if (d.on_change) d.on_change(wb);
}

// Rows of the scene as the logger's handbook lists them: the turn about z and the three ticks,
// then the axes m1 m2 m3, pitch, roll and the signs s1 .. s5.
struct SceneCase {
    const char* turn;
    bool rot_x, rot_y180, rot_y90;
    std::array<int, 5> axes, signs;
};
const SceneCase scene_cases[] = {
    {"Rotate Z 0", false, false, false, {0, 1, 2, 0, 1}, {-1, -1, -1, 1, 1}},
    {"Rotate Z 90", false, false, true, {2, 0, 1, 2, 0}, {1, 1, -1, -1, -1}},
    {"Rotate Z 180", true, true, false, {0, 2, 1, 0, 2}, {-1, 1, -1, 1, -1}},
    {"Rotate Z 270", true, true, true, {0, 2, 1, 0, 2}, {-1, 1, -1, 1, -1}},
    {"Rotate Z 270", false, true, false, {2, 1, 0, 2, 1}, {-1, 1, 1, -1, 1}},
    {"Rotate Z 0", true, false, true, {1, 2, 0, 1, 2}, {-1, -1, 1, -1, -1}},
};

int turn_entry(const Workbench& wb, const std::string& turn) {
    const auto& items = wb.controls.state("orientation_scene_QM_orient").items;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == turn) return static_cast<int>(i);
    ADD_FAILURE() << turn << " is not offered";
    return 0;
}

void choose_scene(Workbench& wb, const SceneCase& c) {
    choose(wb, "orientation_scene_QM_orient", turn_entry(wb, c.turn));
    tick(wb, "orientation_scene_QM_rot_x_cb", c.rot_x);
    tick(wb, "orientation_scene_QM_rot_y180_cb", c.rot_y180);
    tick(wb, "orientation_scene_QM_rot_y90_cb", c.rot_y90);
}

void expect_scene(const Workbench& wb, const SceneCase& c) {
    const std::string what = std::string(c.turn) + (c.rot_x ? " X-90" : "") + (c.rot_y180 ? " Y+180" : "") + (c.rot_y90 ? " Y+90" : "");
    EXPECT_EQ(axes_shown(wb), c.axes) << what;
    EXPECT_EQ(signs_in_force(wb), c.signs) << what;
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(wb.controls.state(sign_buttons[k]).background, c.signs[static_cast<std::size_t>(k)] < 0 ? 0xFF0000 : 0x00FF00)
            << what << " sign " << k + 1;
    EXPECT_TRUE(wb.controls.checked("mag_compass_final_roll_invert_cb")) << what;
    EXPECT_FALSE(wb.controls.checked("mag_compass_final_pitch_invert_cb")) << what;
}

TEST(OrientationScene, ApplyTakesTheRowOfTheTurnAndTicksAndEveryLoadKeepsIt) {
    TestBench b;
    ASSERT_TRUE(load_example_in_splits(b, "5000"));
    Workbench& wb = b.wb;
    ASSERT_EQ(wb.controls.state("orientation_scene_QM_orient").items,
              (std::vector<std::string>{"Rotate Z 0", "Rotate Z 90", "Rotate Z 180", "Rotate Z 270"}));

    for (const SceneCase& c : scene_cases) {
        choose_scene(wb, c);
        press(wb, "orientation_scene_apply_button");
        expect_scene(wb, c);
        // The change pass does not take the scene's settings for a change by hand.
        main_loop_pass(wb);
        expect_scene(wb, c);
    }

    // The heading follows the applied signs: the first magnetometer axis's sign flipped by the
    // scene moves the heading of most samples.
    const SceneCase& first = scene_cases[0];
    choose_scene(wb, first);
    press(wb, "orientation_scene_apply_button");
    const std::int32_t* h = wb.store.channel(133);
    const std::vector<std::int32_t> before(h, h + wb.store.target_events);
    SceneCase flipped = first;
    flipped.turn = "Rotate Z 180";  // row 16: the first sign +1 where row 0 has -1
    flipped.axes = {0, 1, 2, 0, 1};
    flipped.signs = {1, -1, 1, -1, 1};
    choose_scene(wb, flipped);
    press(wb, "orientation_scene_apply_button");
    expect_scene(wb, flipped);
    std::int64_t moved = 0;
    for (std::int64_t i = 0; i < wb.store.target_events; ++i) moved += wb.store.at(133, i) != before[static_cast<std::size_t>(i)];
    EXPECT_GT(moved, wb.store.target_events / 2);

    // While the scene is in force a split load applies the scene as the page shows it then: a turn
    // chosen without "Apply" takes effect with the next split.
    const SceneCase& next = scene_cases[1];
    choose_scene(wb, next);
    EXPECT_EQ(axes_shown(wb), flipped.axes);
    switch_to(wb, 2);
    expect_scene(wb, next);

    // A sign changed by hand ends it: the next load keeps the user's settings.
    press(wb, "compass_2_neg_button");
    const std::array<int, 5> by_hand = signs_in_force(wb);
    EXPECT_EQ(by_hand[1], -next.signs[1]);
    choose_scene(wb, scene_cases[2]);
    switch_to(wb, 3);
    EXPECT_EQ(signs_in_force(wb), by_hand);
    EXPECT_EQ(axes_shown(wb), next.axes);
}

// The test's own turn: R = Rx(x) Ry(y) Rz(z), each a right-handed turn of the axes' frame.
using M3 = std::array<double, 9>;
M3 mul(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[static_cast<std::size_t>(i * 3 + j)] += a[static_cast<std::size_t>(i * 3 + k)] * b[static_cast<std::size_t>(k * 3 + j)];
    return r;
}
M3 turn_xyz(double xd, double yd, double zd) {
    const double x = xd * std::numbers::pi / 180, y = yd * std::numbers::pi / 180, z = zd * std::numbers::pi / 180;
    const M3 rx{1, 0, 0, 0, std::cos(x), -std::sin(x), 0, std::sin(x), std::cos(x)};
    const M3 ry{std::cos(y), 0, std::sin(y), 0, 1, 0, -std::sin(y), 0, std::cos(y)};
    const M3 rz{std::cos(z), -std::sin(z), 0, std::sin(z), std::cos(z), 0, 0, 0, 1};
    return mul(rx, mul(ry, rz));
}

struct Snapshot {
    std::vector<std::vector<std::int32_t>> ch;  // channels 0-5, 49-51, 133-136
    static constexpr int channels[] = {0, 1, 2, 3, 4, 5, 49, 50, 51, 133, 134, 135, 136};
    explicit Snapshot(const ChannelStore& s) {
        for (int c : channels) ch.emplace_back(s.channel(c), s.channel(c) + s.target_events);
    }
    std::int32_t at(int c, std::int64_t i) const {
        for (std::size_t k = 0; k < std::size(channels); ++k)
            if (channels[k] == c) return ch[k][static_cast<std::size_t>(i)];
        return 0;
    }
    bool same_as(const ChannelStore& s) const {
        for (std::size_t k = 0; k < std::size(channels); ++k)
            if (!std::equal(ch[k].begin(), ch[k].end(), s.channel(channels[k]))) return false;
        return true;
    }
};

void set_slider(Workbench& wb, const char* name, int value) {
    wb.controls.set_value(name, value);
    const auto& d = wb.controls.table().at(name);
    if (d.on_change) d.on_change(wb);
}

TEST(RangeRotationPage, TurnsOnlyTheRangeAndKeepsTheMagnetometerOffsets) {
    TestBench b;
    ASSERT_TRUE(load_example_in_splits(b, "1000000"));
    Workbench& wb = b.wb;
    const std::int64_t T = wb.store.target_events;
    ASSERT_GT(T, 6000);

    // Offsets in force first, as the user sets them on the orientation page.
    enter(wb, "geomag_offset_x_tb", "120");
    enter(wb, "geomag_offset_y_tb", "-80");
    enter(wb, "geomag_offset_z_tb", "40");
    press(wb, "geomag_offset_set_button");
    const std::array<double, 3> off{120, -80, 40};

    // The white lines give the range through "Set".
    const int most = wb.controls.state("values_slider").maximum;
    ASSERT_GT(most, 1000);
    wb.controls.set_value("values_slider", most * 3 / 5);
    wb.controls.set_value("values2_slider", most / 5);
    main_loop_pass(wb);
    press(wb, "opengl_rotate_selected_adjust_start_stop_set");
    // The lines as the window took them (within the visible window), the left one to the right.
    const TraceWindow& w = wb.traces.window;
    const std::int64_t start = w.Left_extreme_value + w.values2_slider_value, stop = w.Left_extreme_value + w.values_slider_value;
    ASSERT_GT(stop - start, 200);
    EXPECT_EQ(wb.controls.text("opengl_rotate_selected_adjust_start"), std::to_string(start));
    EXPECT_EQ(wb.controls.text("opengl_rotate_selected_adjust_stop"), std::to_string(stop));
    press(wb, "opengl_rotate_selected_stad_start_stop_set");
    EXPECT_EQ(wb.controls.text("opengl_rotate_selected_stad_start"), std::to_string(start));
    EXPECT_EQ(wb.controls.text("opengl_rotate_selected_stad_stop"), std::to_string(stop));

    // Refused without a change: a box that holds no number, a start after the stop, a range
    // outside the split.
    struct Refused {
        const char* start;
        const char* stop;
        const char* says;
    };
    const Refused refused[] = {{"abc", "3000", "whole sample number"},
                               {"3001", "3000", "after its stop"},
                               {"900000", "900100", "outside the loaded split"}};
    set_slider(wb, "opengl_rotate_selected_adjust_rotz", 900);
    ASSERT_EQ(wb.controls.text("opengl_rotate_selected_adjust_rotz_tb"), "90.0");
    {
        const Snapshot kept(wb.store);
        for (const Refused& r : refused) {
            wb.controls.set_text("opengl_rotate_selected_adjust_start", r.start);
            wb.controls.set_text("opengl_rotate_selected_adjust_stop", r.stop);
            press(wb, "opengl_rotate_selected_apply_button");
            EXPECT_NE(b.fakes.prompts.last_text().find(r.says), std::string::npos) << b.fakes.prompts.last_text();
            EXPECT_TRUE(kept.same_as(wb.store)) << r.start << " .. " << r.stop;
            EXPECT_EQ(wb.controls.text("opengl_rotate_selected_adjust_rotz_tb"), "90.0");
        }
    }

    wb.controls.set_text("opengl_rotate_selected_adjust_start", std::to_string(start));
    wb.controls.set_text("opengl_rotate_selected_adjust_stop", std::to_string(stop));
    set_slider(wb, "opengl_rotate_selected_adjust_rotx", 300);
    set_slider(wb, "opengl_rotate_selected_adjust_roty", -450);
    const Snapshot was(wb.store);
    const M3 R = turn_xyz(30, -45, 90);
    press(wb, "opengl_rotate_selected_apply_button");

    // The angles return to 0; the offsets stay in force and in their boxes.
    for (const char* s : {"opengl_rotate_selected_adjust_rotx", "opengl_rotate_selected_adjust_roty", "opengl_rotate_selected_adjust_rotz"}) {
        EXPECT_EQ(wb.controls.value(s), 0) << s;
        EXPECT_EQ(wb.controls.text(std::string(s) + "_tb"), "0") << s;
    }
    EXPECT_FLOAT_EQ(wb.derived.magxoff, 120.f);
    EXPECT_FLOAT_EQ(wb.derived.magyoff, -80.f);
    EXPECT_FLOAT_EQ(wb.derived.magzoff, 40.f);
    EXPECT_EQ(wb.controls.text("geomag_offset_x_tb"), "120");

    std::int64_t heading_moved = 0;
    for (std::int64_t i = 0; i < T; ++i) {
        const bool in = i >= start && i <= stop;
        std::array<double, 3> a{}, m{};
        for (int k = 0; k < 3; ++k) {
            a[static_cast<std::size_t>(k)] = was.at(49 + k, i) / 4096.0;
            m[static_cast<std::size_t>(k)] = (was.at(134 + k, i) - off[static_cast<std::size_t>(k)]) / 4096.0;
        }
        for (int r = 0; r < 3; ++r) {
            const auto u = static_cast<std::size_t>(r);
            const double ta = R[u * 3] * a[0] + R[u * 3 + 1] * a[1] + R[u * 3 + 2] * a[2];
            const double tm = R[u * 3] * m[0] + R[u * 3 + 1] * m[1] + R[u * 3 + 2] * m[2];
            const double want_acc = in ? std::trunc(ta * 4096) : was.at(49 + r, i);
            const double want_mag = in ? std::trunc(tm * 4096 + off[u]) : was.at(134 + r, i);
            ASSERT_NEAR(wb.store.at(49 + r, i), want_acc, 1.0) << "sample " << i << " axis " << r;
            ASSERT_NEAR(wb.store.at(134 + r, i), want_mag, 1.0) << "sample " << i << " axis " << r;
            ASSERT_EQ(wb.store.at(3 + r, i), in ? wb.store.at(134 + r, i) : was.at(3 + r, i)) << "sample " << i << " axis " << r;
            // Channels 0-2 keep their offsets from the decoded axes.
            ASSERT_EQ(wb.store.at(r, i) - wb.store.at(49 + r, i), was.at(r, i) - was.at(49 + r, i)) << "sample " << i;
        }
        if (in) heading_moved += wb.store.at(133, i) != was.at(133, i);
        // Far from the range, beyond any smoothing window, the heading is as it was.
        if (i < start - 1000 || i > stop + 1000) {
            ASSERT_EQ(wb.store.at(133, i), was.at(133, i)) << "sample " << i;
        }
    }
    EXPECT_GT(heading_moved, (stop - start) / 2);
}

// "Apply rotation to whole dataset" turns every sample of the file: the loaded split at once (read
// again and turned) and every split loaded after it, the magnetometer about the offsets in force,
// which stay. Compared here with the same splits loaded on a second bench without the turn.
TEST(RangeRotationPage, WholeDatasetTurnsEverySplit) {
    TestBench ref;
    ASSERT_TRUE(load_example_in_splits(ref, "5000"));
    ASSERT_GE(ref.wb.split.number_of_splits_in_file, 2) << "the example holds at least two splits of 5000";
    const Snapshot split1(ref.wb.store);
    switch_to(ref.wb, 2);
    const Snapshot split2(ref.wb.store);

    TestBench b;
    ASSERT_TRUE(load_example_in_splits(b, "5000"));
    Workbench& wb = b.wb;
    enter(wb, "geomag_offset_x_tb", "120");
    enter(wb, "geomag_offset_y_tb", "-80");
    enter(wb, "geomag_offset_z_tb", "40");
    press(wb, "geomag_offset_set_button");
    const std::array<double, 3> off{120, -80, 40};

    // A box without a number turns nothing.
    wb.controls.set_text("opengl_rotate_selected_adjust_roty_tb", "up");
    {
        const Snapshot kept(wb.store);
        press(wb, "opengl_rotate_selected_apply_whole_button");
        EXPECT_EQ(b.fakes.prompts.last_text(), "The rotation angle \"up\" is not a number: nothing is rotated");
        run_pipeline(wb);
        EXPECT_TRUE(kept.same_as(wb.store));
    }

    set_slider(wb, "opengl_rotate_selected_adjust_rotx", 300);
    set_slider(wb, "opengl_rotate_selected_adjust_roty", -450);
    set_slider(wb, "opengl_rotate_selected_adjust_rotz", 900);
    const M3 R = turn_xyz(30, -45, 90);
    press(wb, "opengl_rotate_selected_apply_whole_button");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    for (const char* s : {"opengl_rotate_selected_adjust_rotx", "opengl_rotate_selected_adjust_roty", "opengl_rotate_selected_adjust_rotz"}) {
        EXPECT_EQ(wb.controls.value(s), 0) << s;
        EXPECT_EQ(wb.controls.text(std::string(s) + "_tb"), "0") << s;
    }
    EXPECT_FLOAT_EQ(wb.derived.magxoff, 120.f);
    EXPECT_FLOAT_EQ(wb.derived.magyoff, -80.f);
    EXPECT_FLOAT_EQ(wb.derived.magzoff, 40.f);

    const auto expect_turned = [&](const Snapshot& was, int split) {
        ASSERT_EQ(wb.split.split_loaded_tb_value, split);
        const std::int64_t T = wb.store.target_events;
        ASSERT_EQ(static_cast<std::size_t>(T), was.ch[0].size());
        for (std::int64_t i = 0; i < T; ++i) {
            std::array<double, 3> a{}, m{};
            for (int k = 0; k < 3; ++k) {
                a[static_cast<std::size_t>(k)] = was.at(49 + k, i) / 4096.0;
                m[static_cast<std::size_t>(k)] = (was.at(134 + k, i) - off[static_cast<std::size_t>(k)]) / 4096.0;
            }
            for (int r = 0; r < 3; ++r) {
                const auto u = static_cast<std::size_t>(r);
                const double ta = R[u * 3] * a[0] + R[u * 3 + 1] * a[1] + R[u * 3 + 2] * a[2];
                const double tm = R[u * 3] * m[0] + R[u * 3 + 1] * m[1] + R[u * 3 + 2] * m[2];
                ASSERT_NEAR(wb.store.at(49 + r, i), ta * 4096, 1.0) << "split " << split << " sample " << i << " axis " << r;
                ASSERT_NEAR(wb.store.at(134 + r, i), tm * 4096 + off[u], 1.0)
                    << "split " << split << " sample " << i << " axis " << r;
                ASSERT_EQ(wb.store.at(3 + r, i), wb.store.at(134 + r, i)) << "split " << split << " sample " << i;
            }
        }
    };
    expect_turned(split1, 1);
    switch_to(wb, 2);
    expect_turned(split2, 2);
}

// Before any recording is open the range rotation says so and the orientation scene's "Apply"
// only sets the heading's settings.
TEST(RangeRotationPage, NothingLoadedNothingRotated) {
    TestBench b;
    Workbench& wb = b.wb;
    wb.controls.set_text("opengl_rotate_selected_adjust_start", "0");
    wb.controls.set_text("opengl_rotate_selected_adjust_stop", "10");
    press(wb, "opengl_rotate_selected_apply_button");
    EXPECT_EQ(b.fakes.prompts.last_text(), "No data is loaded: nothing is rotated");
    b.fakes.prompts.shown.clear();
    press(wb, "opengl_rotate_selected_apply_whole_button");
    EXPECT_EQ(b.fakes.prompts.last_text(), "No data is loaded: nothing is rotated");
    choose_scene(wb, scene_cases[1]);
    press(wb, "orientation_scene_apply_button");
    expect_scene(wb, scene_cases[1]);
}

}  // namespace
}  // namespace vekt::testing
